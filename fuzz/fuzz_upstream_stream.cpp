// What an upstream ByteBlaster server sends: the inverted stream un-inverted and handed on
// whole, server list messages found in it in pieces of any size, and the servers they name
// learnt within their bounds. The first byte sets the size of the pieces.
#include "common/wire/InvertBytes.h"
#include "fuzz/FuzzSupport.h"
#include "ingest/upstream/UpstreamServerList.h"
#include "ingest/upstream/UpstreamStream.h"

using namespace quellmark;
using namespace quellmark::ingest;

namespace {

// An entry or two of a list, the opening marker, and the last piece.
constexpr qsizetype ReaderAtMost = (ServerListLimits::MaxLearnt + 1) * ServerListLimits::MaxEntryLength;

void checkLearnt(const UpstreamServerList &servers)
{
    if (servers.learnt().size() > ServerListLimits::MaxLearnt)
        FuzzSupport::fail("more learnt servers than the bound");
    for (const UpstreamServer &server : servers.learnt()) {
        const std::optional<UpstreamServer> again = parseUpstreamServer(server.text());
        if (!again || !again->sameAs(server))
            FuzzSupport::fail("a learnt server whose text does not read back");
    }
    UpstreamServerList restored([](const QString &, const QString &) {});
    restored.restoreLearnt(servers.learntText());
    if (restored.learntText() != servers.learntText())
        FuzzSupport::fail("the stored form of the learnt servers does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0]) + 1;
    const QByteArray inverted = FuzzSupport::bytes(data + 1, size - 1);

    UpstreamServerList servers([](const QString &, const QString &) {});
    servers.setConfigured(QStringLiteral("192.0.2.10:1000"));
    QByteArray handedOn;
    UpstreamStream stream([&](const QByteArray &plain) { handedOn += plain; },
                          [&](const ServerListMessage &message) {
                              if (message.entries.size() > ServerListLimits::MaxLearnt)
                                  FuzzSupport::fail("a list message beyond the bound");
                              for (const QString &entry : message.entries) {
                                  if (entry.size() > ServerListLimits::MaxEntryLength)
                                      FuzzSupport::fail("a list entry beyond the bound");
                              }
                              servers.learn(message.entries, message.cut);
                          });
    for (qsizetype at = 0; at < inverted.size(); at += piece) {
        stream.feed(inverted.mid(at, piece));
        if (stream.buffered() > ReaderAtMost)
            FuzzSupport::fail("the list reader holds more than its bounds");
    }
    if (handedOn != InvertBytes(inverted))
        FuzzSupport::fail("the stream was not handed on whole and un-inverted");
    checkLearnt(servers);
    return 0;
}
