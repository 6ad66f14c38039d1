/*
 * Collects errors and warnings: counts them, and keeps or prints them on request. Each error() and
 * warning() overload ends in record(), which changes the state under the write lock and prints
 * after releasing it. The methods here reach that state through a Guard, which does nothing when
 * the collector was made for a single thread.
 */
#include "lexer/Errors.h"
#include <QFileInfo>
#include <QtDebug>

namespace Ob
{

namespace
{
    // Takes the collector's lock unless the collector belongs to one thread.
    class Guard
    {
    public:
        // A null d_lock means that no locking is wanted; the caller then has to keep the collector
        // to one thread.
        Guard(QReadWriteLock& lock, bool exclusive, bool write) : d_lock(exclusive ? nullptr : &lock)
        {
            // The lock is not recursive, so a method that holds a Guard must not call another that
            // takes one.
            if (d_lock)
                write ? d_lock->lockForWrite() : d_lock->lockForRead();
        }
        ~Guard()
        {
            if (d_lock)
                d_lock->unlock();
        }
    private:
        QReadWriteLock* d_lock;
    };
}

Errors::Errors(QObject* parent, bool threadExclusive)
    : QObject(parent), d_threadExclusive(threadExclusive)
{
}

void Errors::error(Source source, const QString& file, int line, int column, const QString& message)
{
    record(true, source, file, line, column, message);
}

void Errors::error(Source source, const Token& at, const QString& message)
{
    error(source, at.sourcePath, at.line, at.column, message);
}

void Errors::warning(Source source, const QString& file, int line, int column, const QString& message)
{
    record(false, source, file, line, column, message);
}

void Errors::warning(Source source, const Token& at, const QString& message)
{
    warning(source, at.sourcePath, at.line, at.column, message);
}

int Errors::errorCount() const
{
    Guard g(d_lock, d_threadExclusive, false);
    return d_errCount;
}

int Errors::warningCount() const
{
    Guard g(d_lock, d_threadExclusive, false);
    return d_warnCount;
}

void Errors::setReportToConsole(bool on)
{
    Guard g(d_lock, d_threadExclusive, true);
    d_reportToConsole = on;
}

void Errors::setKeepDiagnostics(bool on)
{
    Guard g(d_lock, d_threadExclusive, true);
    d_keep = on;
}

QList<Errors::Diagnostic> Errors::diagnostics() const
{
    // The list is copied while the guard still holds the lock, so later reports do not change what
    // the caller got.
    Guard g(d_lock, d_threadExclusive, false);
    return d_kept;
}

// Resets the counts and the kept list; the switches for printing and keeping stay as they are.
void Errors::clear()
{
    Guard g(d_lock, d_threadExclusive, true);
    d_errCount = 0;
    d_warnCount = 0;
    d_syntaxErrCount = 0;
    d_kept.clear();
}

void Errors::record(bool isError, Source source, const QString& file, int line, int column, const QString& message)
{
    bool report;
    {
        Guard g(d_lock, d_threadExclusive, true);
        if (isError)
        {
            d_errCount++;
            // A syntax error raises both counts, so the syntax count is a part of the error count;
            // a warning with source Syntax raises only the warning count.
            if (source == Syntax)
                d_syntaxErrCount++;
        }
        else
            d_warnCount++;
        if (d_keep)
            d_kept.append(Diagnostic{ isError, source, file, line, column, message });
        report = d_reportToConsole;
    }
    // Printed outside the lock, so that a message handler may ask for the counts.
    if (report)
        print(isError, file, line, column, message);
}

void Errors::print(bool isError, const QString& file, int line, int column, const QString& message) const
{
    const QString name = QFileInfo(file).fileName();
    const char* kind = isError ? ": error:" : ": warning:";
    // the message goes unquoted but whole: as a C string it would end at a NUL byte it quotes
    QDebug out = isError ? qCritical() : qWarning();
    out << name << ":" << quint32(line) << ":" << quint32(column) << kind;
    out.noquote() << message;
}

}
