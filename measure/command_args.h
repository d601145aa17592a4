// The words of a command-line subcommand after its name: positionals and
// --options, each option at most once, read by name and removed; what is
// left must be positionals. A fault throws CommandRefused with one line.
#pragma once

#include "measure/curve.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace kx::measure {

struct CommandRefused {
    QString why;
};

class CommandArgs
{
public:
    explicit CommandArgs(QStringList a) : args_(std::move(a)) {}

    // The value(s) after an option, removed; `count` values. Absent: empty.
    QStringList take(const QString &name, int count = 1)
    {
        const int i = args_.indexOf(name);
        if (i < 0)
            return {};
        const QString needs =
            QStringLiteral("%1 needs %2 value%3").arg(name).arg(count).arg(count > 1 ? QStringLiteral("s") : QString());
        if (i + count >= args_.size())
            throw CommandRefused{needs};
        QStringList v = args_.mid(i + 1, count);
        for (const QString &s : v)
            if (s.startsWith(QLatin1String("--")))
                throw CommandRefused{needs};
        args_.erase(args_.begin() + i, args_.begin() + i + 1 + count);
        if (args_.contains(name))
            throw CommandRefused{QStringLiteral("%1 given twice").arg(name)};
        return v;
    }
    bool flag(const QString &name)
    {
        const int n = args_.removeAll(name);
        if (n > 1)
            throw CommandRefused{QStringLiteral("%1 given twice").arg(name)};
        return n == 1;
    }
    // The option's one value; a null string when it is absent and may be.
    QString one(const QString &name, bool required = false)
    {
        const QStringList v = take(name);
        if (v.isEmpty() && required)
            throw CommandRefused{QStringLiteral("%1 is missing").arg(name)};
        return v.value(0);
    }
    // A finite number, or `fallback` when the option is absent.
    double number(const QString &name, double fallback)
    {
        const QString v = one(name);
        if (v.isNull())
            return fallback;
        double x = 0;
        if (!parseNumber(v.toUtf8(), false, &x))
            throw CommandRefused{QStringLiteral("%1 \"%2\": not a number").arg(name, v)};
        return x;
    }
    // What is left: positionals only (a negative number is one).
    QStringList rest() const
    {
        for (const QString &a : args_)
            if (a.startsWith(QLatin1String("-")) && a.size() > 1 && !isNumber(a))
                throw CommandRefused{QStringLiteral("unknown option \"%1\"").arg(a)};
        return args_;
    }
    static bool isNumber(const QString &s)
    {
        double v;
        return parseNumber(s.toLatin1(), false, &v);
    }

private:
    QStringList args_;
};

// Runs a subcommand's `body` (returning its status): a refusal, or a standard
// output that could not be written, becomes one line "kestrix-eq: why" on
// `err` and the status `refused`.
template <class Body> int runSubcommand(QTextStream &out, QTextStream &err, int refused, Body &&body)
{
    try {
        const int status = body();
        out.flush();
        err.flush();
        if (out.status() != QTextStream::Ok)
            throw CommandRefused{QStringLiteral("standard output: cannot be written")};
        return status;
    } catch (const CommandRefused &r) {
        err << "kestrix-eq: " << QString(r.why).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
        err.flush();
        return refused;
    }
}

} // namespace kx::measure
