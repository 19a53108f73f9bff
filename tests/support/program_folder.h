#pragma once
// The program's folder for a test: a temporary directory that holds the data
// file's place, with the program's strings set as start-up sets them. One per
// test object; the tests create and remove the data file inside it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>

#include "rules/program_strings.h"

class ProgramFolder {
public:
    ProgramFolder() { rules::SetProgramStrings(); }

    bool IsValid() const { return dir_.isValid(); }
    const QString& DataFile() const { return dataFile_; }

    // The data file's path as the windows ask for it.
    std::function<std::string()> DataFilePath() const
    {
        return [path = dataFile_.toStdString()] { return path; };
    }

    // Writes bytes as the whole data file.
    void WriteDataFile(const QByteArray& bytes) const
    {
        QFile file(dataFile_);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Removes the data file, or the folder a test put in its place.
    void RemoveDataFile() const
    {
        QFile::remove(dataFile_);
        QDir().rmdir(dataFile_);
    }

private:
    QTemporaryDir dir_;
    QString dataFile_ = dir_.filePath(QStringLiteral("nalf_it.txt"));
};
