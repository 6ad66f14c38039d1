#ifndef OB_ERRORS_H
#define OB_ERRORS_H

#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include "lexer/Token.h"

namespace Ob
{
    // The one sink of diagnostics about the analysed sources. Reporting never interrupts
    // the caller; every stage goes on after it.
    class Errors : public QObject
    {
        Q_OBJECT
    public:
        enum Source : quint16 { Io, Syntax, Semantics, Generator };

        struct Diagnostic
        {
            bool isError;
            Source source;
            QString file;
            int line;   // from 1; 0 for the file as a whole
            int column; // byte column from 1
            QString message;
        };

        Errors(QObject* parent = nullptr, bool threadExclusive = false);

        void error(Source source, const QString& file, int line, int column, const QString& message);
        void error(Source source, const Token& at, const QString& message);
        void warning(Source source, const QString& file, int line, int column, const QString& message);
        void warning(Source source, const Token& at, const QString& message);

        int errorCount() const;
        int warningCount() const;
        int syntaxErrorCount() const { return d_syntaxErrCount; }
        void setReportToConsole(bool on);
        // Also keep every diagnostic, for a caller that shows them elsewhere than in the log.
        void setKeepDiagnostics(bool on);
        QList<Diagnostic> diagnostics() const;
        void clear();

    private:
        void record(bool isError, Source source, const QString& file, int line, int column, const QString& message);
        void print(bool isError, const QString& file, int line, int column, const QString& message) const;

        mutable QReadWriteLock d_lock;
        int d_errCount = 0;
        int d_warnCount = 0;
        int d_syntaxErrCount = 0;
        QList<Diagnostic> d_kept;
        const bool d_threadExclusive;
        bool d_reportToConsole = false;
        bool d_keep = false;
    };
}

#endif
