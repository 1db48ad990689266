#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace quellmark::ingest {

// The server entries of one server list message, and how many the reader dropped to stay
// within its bounds.
struct ServerListMessage
{
    QStringList entries;
    qsizetype cut = 0;
};

// Finds server list messages ("/ServerList/" entries each ended by "|", "\ServerList\") in
// the un-inverted stream, which arrives in pieces of any size. What it keeps is bounded: a
// message of thousands of entries, or of entries of kilobytes, keeps the first entries within
// the limits and counts the rest. A control byte inside a message (a frame's NUL bytes, say)
// means it was no message after all: it is dropped and the search goes on. The satellite
// list that follows is of no use to a client and is passed over.
class ServerListReader
{
public:
    // The messages completed by this piece, in order.
    QList<ServerListMessage> feed(const QByteArray &plain);

    // Bytes kept between pieces.
    qsizetype buffered() const;

private:
    enum class Place { Seeking, InEntry, InClosing };

    void seek(const QByteArray &plain, qsizetype &at);
    std::optional<ServerListMessage> read(char byte);
    void startMessage();

    Place m_place = Place::Seeking;
    QByteArray m_carry;   // the start of an opening marker at the end of the last piece
    QByteArray m_entry;   // the entry being read, up to its bound
    bool m_entryTooLong = false;
    qsizetype m_closing = 0; // bytes of the closing marker matched
    ServerListMessage m_message;
};

} // namespace quellmark::ingest
