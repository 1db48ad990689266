#pragma once

#include <QString>
#include <QStringList>

namespace quellmark::kestrova {

// The text files that carry the keyword lists from one run to the next: one entry per
// line, each line ended by CR LF, nothing else.
namespace KeywordListFile {

// The file's lines without their line ends (CR LF, LF or CR); empty when it cannot be read.
QStringList readLines(const QString &path);

// Replaces the file with the lines given; 0, or the errno of the failure.
int writeLines(const QString &path, const QStringList &lines);

} // namespace KeywordListFile

} // namespace quellmark::kestrova
