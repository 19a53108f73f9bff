#pragma once
// The batch run as the command makes it (batch/batch_run.h), on bytes in
// memory, in the test's process.

#include <QByteArray>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "batch/options.h"
#include "support/batch_process.h"
#include "support/memory_io.h"

// The run with args on input handed over `chunk` bytes at a time, with the
// reports' and warnings' decimal separator; exit code -1 on a usage error.
inline BatchRun RunBatchInMemory(const QStringList& args, const QByteArray& input = {}, char separator = '.',
                                 std::size_t chunk = std::size_t(-1))
{
    std::vector<std::string> texts;
    for (const QString& arg : args)
        texts.push_back(arg.toStdString());
    batch::Options options;
    BatchRun run;
    if (!batch::ParseOptions(std::vector<std::string_view>(texts.begin(), texts.end()), options).empty())
        return run;
    const command::MemoryRun done = command::RunOnMemory(
        input.toStdString(),
        [&](command::ByteSource& source, command::ByteSink& sink, command::MessageSink& messages) {
            return batch::Run(options, source, "lo standard input", sink, messages, separator);
        },
        chunk);
    run.exitCode = done.status;
    run.out = QByteArray::fromStdString(done.out);
    run.err = QByteArray::fromStdString(done.messages);
    return run;
}
