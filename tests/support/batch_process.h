#pragma once
// nalf_it-batch run as a user runs it, with the locale of the row.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct BatchRun {
    int exitCode = -1;  // -1: did not start or did not end normally
    QByteArray out;
    QByteArray err;
    bool operator==(const BatchRun&) const = default;
};

// Runs program with `input` on standard input. `environment` holds
// NAME=value settings that replace the locale variables of the test's own
// environment (an empty list: no locale variable at all).
inline BatchRun RunBatchProgram(const QString& program, const QStringList& args, const QByteArray& input,
                                const QStringList& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    for (const QString& setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));

    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    BatchRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
