/*
 * Edits QSettings-style INI text at byte level instead of reparsing it into a map. scanLines
 * splits the text into logical lines and records, for each one, whether it is a header or a key
 * line, the section it belongs to and where its value starts. withValue and withoutValue find the
 * matching section and escaped key among these lines and splice bytes into a copy of the original
 * text. Bytes outside the touched span are left as they were. entryOf and escapedKey turn a
 * QSettings key into the section and key as the file spells them, and encodedValue spells the
 * value.
 */
#include "common/IniText.h"

#include <QList>

#include <optional>

namespace quellmark {

namespace {

// One logical line of the text: a backslash before a line end continues it on the next.
struct Line
{
    qsizetype begin = 0;
    qsizetype contentEnd = 0; // before the line end
    qsizetype end = 0;        // after the line end
    bool continued = false;
    bool header = false;
    QByteArray section;       // the section the line belongs to (its own, for a header)
    QByteArray key;           // trimmed; empty for headers, comments and blank lines
    qsizetype valueBegin = 0; // after "=" and the spaces that follow it
};

bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

bool isHexDigit(QChar ch)
{
    return ch.isDigit() || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// A backslash escapes the next byte, so an escaped quote or line end never ends the scan early. A
// backslash directly before CR or LF joins the next physical line, stepping 3 bytes for CRLF and 2
// otherwise.
Line scanLine(const QByteArray &text, qsizetype begin)
{
    Line line;
    line.begin = begin;
    qsizetype at = begin;
    while (at < text.size() && text[at] != '\n' && text[at] != '\r') {
        if (text[at] == '\\' && at + 1 < text.size() && (text[at + 1] == '\n' || text[at + 1] == '\r')) {
            line.continued = true;
            at += text.mid(at + 1, 2) == "\r\n" ? 3 : 2;
            continue;
        }
        at += text[at] == '\\' ? 2 : 1;
    }
    // The two-byte step can pass the end of the text when the text ends in a backslash, hence the
    // clamp.
    line.contentEnd = qMin(at, text.size());
    line.end = line.contentEnd;
    // end takes in CRLF as two bytes and a lone CR or LF as one. At the end of a text that has no
    // line end, end equals contentEnd.
    if (text.mid(line.end, 2) == "\r\n")
        line.end += 2;
    else if (line.end < text.size())
        ++line.end;
    return line;
}

QList<Line> scanLines(const QByteArray &text)
{
    QList<Line> lines;
    QByteArray section;
    for (qsizetype at = 0; at < text.size();) {
        Line line = scanLine(text, at);
        at = line.end;
        const QByteArray content = text.mid(line.begin, line.contentEnd - line.begin);
        const QByteArray trimmed = content.trimmed();
        // The section name is the trimmed text between "[" and the first "]", so "[ Net ] x" gives
        // "Net". It holds for every following line until the next header, and lines before any
        // header get an empty section.
        if (trimmed.startsWith('[') && trimmed.contains(']')) {
            line.header = true;
            section = trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed();
        } else if (!trimmed.startsWith(';') && content.contains('=')) {
            const qsizetype equals = content.indexOf('=');
            line.key = content.left(equals).trimmed();
            line.valueBegin = line.begin + equals + 1;
            while (line.valueBegin < line.contentEnd && isBlank(text[line.valueBegin]))
                ++line.valueBegin;
        }
        line.section = section;
        lines.append(line);
    }
    return lines;
}

// Where a comment after the value starts, with the blanks before it.
std::optional<qsizetype> trailingComment(const QByteArray &text, const Line &line)
{
    bool quoted = false;
    // A backslash skips the escaped byte and quotes toggle, so a ";" inside quotes or after a
    // backslash stays part of the value.
    for (qsizetype at = line.valueBegin; at < line.contentEnd; ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            quoted = !quoted;
        else if (text[at] == ';' && !quoted) {
            // Backing over the blanks keeps them with the comment: for "x=abc  ; note" the value
            // ends right after "abc".
            while (at > line.valueBegin && isBlank(text[at - 1]))
                --at;
            return at;
        }
    }
    return std::nullopt;
}

// A "/" inside the key becomes "\", the separator QSettings writes for subkeys in INI files. ASCII
// letters and digits, "_", "-" and "." stay as they are. Other codes up to 0xFF become %XX and the
// rest %UXXXX, so a space becomes "%20" and U+20AC becomes "%U20AC".
QByteArray escapedKey(const QString &key)
{
    QByteArray escaped;
    for (const QChar ch : key) {
        const char16_t code = ch.unicode();
        if (code == u'/')
            escaped += '\\';
        else if ((code < 0x80 && ch.isLetterOrNumber()) || code == u'_' || code == u'-' || code == u'.')
            escaped += char(code);
        else if (code <= 0xFF)
            escaped += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        else
            escaped += "%U" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
    }
    return escaped;
}

struct Entry
{
    QByteArray section;
    QByteArray key;
};

Entry entryOf(const QString &key)
{
    // Only the first "/" splits the key: "A/B/C" gives section "A" and key "B\C".
    const qsizetype slash = key.indexOf(u'/');
    return {escapedKey(key.left(slash)), escapedKey(key.mid(slash + 1))};
}

QByteArray lineEnd(const QByteArray &text)
{
    // If the text holds any CRLF, new lines use CRLF, otherwise LF, so added lines match the file.
    return text.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

std::optional<qsizetype> lastLineOf(const QList<Line> &lines, const Entry &entry)
{
    // Searching from the end means that, among duplicate lines for one key, the last one is
    // chosen.
    for (qsizetype n = lines.size() - 1; n >= 0; --n) {
        if (lines[n].section == entry.section && lines[n].key == entry.key)
            return n;
    }
    return std::nullopt;
}

// After the last value of the last section of that name (or its header), else nowhere.
std::optional<qsizetype> insertionPoint(const QList<Line> &lines, const QByteArray &section)
{
    // Returning the end of the header or of the last key line puts a new entry before any comments
    // or blank lines that trail the section. When a section name appears twice, the later block
    // receives the entry.
    for (qsizetype n = lines.size() - 1; n >= 0; --n) {
        if (lines[n].section == section && (lines[n].header || !lines[n].key.isEmpty()))
            return lines[n].end;
    }
    return std::nullopt;
}

} // namespace

namespace IniText {

QByteArray encodedValue(const QString &value)
{
    // A leading "@" marks Qt's typed values; a text that starts with one doubles it.
    const QString text = value.startsWith(u'@') ? u'@' + value : value;
    // A leading or trailing space, or any ";", "," or "=", makes the whole value quoted, so padded
    // text keeps its spaces and separators are not read as syntax.
    bool quoted = text.startsWith(u' ') || text.endsWith(u' ');
    QByteArray encoded;
    bool hexEscapeBefore = false;
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == u';' || code == u',' || code == u'=')
            quoted = true;
        const bool control = code < 0x20 || code == 0x7F;
        if (code == u'"' || code == u'\\')
            encoded += '\\' + QByteArray(1, char(code));
        else if (code == u'\n')
            encoded += "\\n";
        else if (code == u'\r')
            encoded += "\\r";
        else if (code == u'\t')
            encoded += "\\t";
        else if (control || (hexEscapeBefore && isHexDigit(ch)))
            // A hex escape takes every hex digit that follows, so such a digit is escaped too.
            encoded += "\\x" + QByteArray::number(code, 16);
        else
            encoded += QString(ch).toUtf8();
        // Code 0x01 followed by "ab" gives "\x1\x61\x62", because the flag stays set through a
        // whole run of hex digits.
        hexEscapeBefore = control || (hexEscapeBefore && isHexDigit(ch));
    }
    return quoted ? '"' + encoded + '"' : encoded;
}

QByteArray withValue(const QByteArray &text, const QString &key, const QString &value)
{
    const Entry entry = entryOf(key);
    const QList<Line> lines = scanLines(text);
    const QByteArray newLine = lineEnd(text);
    QByteArray result = text;
    // An existing line keeps its key spelling and any trailing comment, and only the value span is
    // replaced. On a continued line no comment is looked for, so the value runs to the end of the
    // logical line.
    if (const std::optional<qsizetype> found = lastLineOf(lines, entry)) {
        const Line &line = lines[*found];
        const std::optional<qsizetype> comment = line.continued ? std::nullopt : trailingComment(text, line);
        const qsizetype valueEnd = comment.value_or(line.contentEnd);
        result.replace(line.valueBegin, valueEnd - line.valueBegin, encodedValue(value));
        return result;
    }
    const QByteArray entryLine = entry.key + '=' + encodedValue(value) + newLine;
    if (const std::optional<qsizetype> at = insertionPoint(lines, entry.section)) {
        // When the section's last value ends the text without a line end, a line end goes in first
        // so the new entry starts on its own line.
        const bool unended = *at == text.size() && !text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r');
        result.insert(*at, (unended ? newLine : QByteArray()) + entryLine);
        return result;
    }
    // A missing section goes at the end after a blank line: "[A]\nx=1" with key "B/y" and value
    // "2" becomes "[A]\nx=1\n\n[B]\ny=2\n".
    if (!result.isEmpty() && !result.endsWith('\n') && !result.endsWith('\r'))
        result += newLine;
    if (!result.isEmpty())
        result += newLine;
    return result + '[' + entry.section + ']' + newLine + entryLine;
}

QByteArray withoutValue(const QByteArray &text, const QString &key)
{
    const Entry entry = entryOf(key);
    const QList<Line> lines = scanLines(text);
    QByteArray result = text;
    // Removing from the last line backwards keeps the offsets of earlier lines valid. Every
    // matching line goes, duplicates included, each with its line end.
    for (qsizetype n = lines.size() - 1; n >= 0; --n) {
        if (lines[n].section == entry.section && lines[n].key == entry.key)
            result.remove(lines[n].begin, lines[n].end - lines[n].begin);
    }
    return result;
}

} // namespace IniText

} // namespace quellmark
