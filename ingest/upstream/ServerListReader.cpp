/*
 * Scans plain stream pieces as a three-state machine. Seeking looks for the opening marker, even
 * when it is split across pieces. InEntry collects bytes up to each "|". InClosing matches the
 * closing marker one byte at a time. A control byte inside a message sends the reader back to
 * Seeking without consuming that byte, so seek examines it again. feed returns the messages in the
 * order they close, and m_carry, m_entry and m_message hold what lies between pieces.
 */
#include "ingest/upstream/ServerListReader.h"

#include "ingest/upstream/UpstreamServer.h"

#include <algorithm>

namespace quellmark::ingest {

namespace {

const QByteArray Opening = QByteArrayLiteral("/ServerList/");
const QByteArray Closing = QByteArrayLiteral("\\ServerList\\");

bool isControl(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    // Bytes below 0x20 and DEL count as control; the unsigned cast keeps bytes 0x80 and up from
    // counting.
    return value < 0x20 || value == 0x7F;
}

// The longest end of text that begins the opening marker.
qsizetype openingStartAtEnd(const QByteArray &text)
{
    // Starts one byte short of the whole marker, since a whole marker would already have been
    // found; text ending in "/Ser" gives 4.
    for (qsizetype length = std::min(text.size(), Opening.size() - 1); length > 0; --length) {
        if (Opening.startsWith(QByteArrayView(text).last(length)))
            return length;
    }
    return 0;
}

} // namespace

QList<ServerListMessage> ServerListReader::feed(const QByteArray &plain)
{
    QList<ServerListMessage> messages;
    qsizetype at = 0;
    while (at < plain.size()) {
        if (m_place == Place::Seeking) {
            seek(plain, at);
            continue;
        }
        const char byte = plain.at(at);
        if (isControl(byte)) {
            // No message after all; the byte may begin one of the frames around it.
            m_place = Place::Seeking;
            continue;
        }
        if (std::optional<ServerListMessage> message = read(byte))
            messages.append(std::move(*message));
        ++at;
    }
    return messages;
}

qsizetype ServerListReader::buffered() const
{
    qsizetype kept = m_carry.size() + m_entry.size();
    for (const QString &entry : m_message.entries)
        kept += entry.size();
    return kept;
}

void ServerListReader::seek(const QByteArray &plain, qsizetype &at)
{
    const QByteArray text = m_carry + plain.mid(at);
    const qsizetype found = text.indexOf(Opening);
    if (found < 0) {
        m_carry = text.right(openingStartAtEnd(text));
        at = plain.size();
        return;
    }
    // Converts the position back to plain: with "/Serv" carried and plain starting "erList/",
    // found is 0 and at becomes 0 + 12 - 5 = 7.
    at += found + Opening.size() - m_carry.size();
    m_carry.clear();
    startMessage();
}

void ServerListReader::startMessage()
{
    m_place = Place::InEntry;
    m_message = {};
    m_entry.clear();
    m_entryTooLong = false;
}

std::optional<ServerListMessage> ServerListReader::read(char byte)
{
    if (m_place == Place::InClosing) {
        if (byte != Closing.at(m_closing)) {
            m_place = Place::Seeking;
            return std::nullopt;
        }
        if (++m_closing < Closing.size())
            return std::nullopt;
        m_place = Place::Seeking;
        // m_message is left moved-from; startMessage resets it before the next message.
        return std::move(m_message);
    }
    if (byte == Closing.front()) {
        // An entry without its "|" is no entry.
        m_place = Place::InClosing;
        m_closing = 1;
        return std::nullopt;
    }
    if (byte != '|') {
        if (m_entry.size() < ServerListLimits::MaxEntryLength)
            m_entry.append(byte);
        else
            m_entryTooLong = true;
        return std::nullopt;
    }
    // An entry over MaxEntryLength, or one arriving after MaxLearnt are kept, only raises cut.
    if (m_entryTooLong || m_message.entries.size() == ServerListLimits::MaxLearnt)
        ++m_message.cut;
    else
        m_message.entries.append(QString::fromLatin1(m_entry));
    m_entry.clear();
    m_entryTooLong = false;
    return std::nullopt;
}

} // namespace quellmark::ingest
