// Bytes as one source, parsed as the model driver parses a file, and the tree printed as the
// tree command prints it.

#include "fuzz/FuzzSupport.h"
#include "lexer/Errors.h"
#include "lexer/Lexer.h"
#include "syntax/Parser.h"
#include "syntax/TreeDump.h"
#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    QBuffer in;
    in.setData(Fuzz::bytes(data, size));
    in.open(QIODevice::ReadOnly);
    Ob::Errors errs;
    Ob::Lexer lex;
    lex.setStream(&in, "F.Mod");
    lex.setErrors(&errs);
    lex.setIgnoreComments(false);
    Ob::Parser parser(&lex, &errs);
    parser.Parse();
    QByteArray out;
    for (const Ob::SynTree* node : parser.root()->children())
        Ob::dumpTree(*node, out);
    return 0;
}
