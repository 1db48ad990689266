// The engine's file-name handling: product stems, copy numbers and free names in a
// directory, and the packet header fields a name and block numbers become.
#include "common/wire/EmwinPacket.h"
#include "engine/queues/FileNames.h"
#include "fuzz/FuzzSupport.h"
#include "common/wire/StripCopyNumber.h"

#include <QFile>

#include <climits>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

bool fits(const QString &name)
{
    return QFile::encodeName(name).size() <= NAME_MAX;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // Three bytes pick the copy or block number, the rest is the name.
    const int k = 1 + (data[0] << 16 | data[1] << 8 | data[2]) % EmwinPacket::MaxBlockTotal;
    const QString name = QString::fromUtf8(FuzzSupport::bytes(data + 3, size - 3));

    const QString stem = FileNames::FileNameStem(name);
    if (stem.contains(u'.') || !name.startsWith(stem))
        FuzzSupport::fail("the stem is not the text before the first period");

    const QString numbered = FileNames::withCopyNumber(name, k);
    if (!fits(numbered))
        FuzzSupport::fail("a numbered name too long for the file system");
    if (!FileNames::hasCopyNumber(numbered) && numbered.count(u'.') >= 2)
        FuzzSupport::fail("a numbered name without its copy number");
    if (name.contains(u'.') && fits(name + QStringLiteral(".") + QString::number(k))
        && StripCopyNumber(numbered) != name)
        FuzzSupport::fail("stripping the copy number does not give the name back");

    // Names come from directory listings and zip members: never a "/" or a NUL.
    if (!name.contains(u'/') && !name.contains(QChar(0)) && !name.isEmpty()) {
        const QString directory = FuzzSupport::scratchDirectory() + u'/';
        const QString free = FileNames::freeName(directory, name, {name, numbered});
        if (!fits(free) || free == name || free == numbered || QFile::exists(directory + free))
            FuzzSupport::fail("a free name that is taken or too long");
    }

    const QString field = EmwinPacket::nameField(name);
    if (field.size() != EmwinPacket::NameWidth)
        FuzzSupport::fail("a name field of another width");
    const QByteArray packet =
        EmwinPacket::build(field, k, EmwinPacket::MaxBlockTotal, QByteArray(EmwinPacket::BlockSize, 'x'),
                           QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    if (packet.size() != EmwinPacket::PacketSize)
        FuzzSupport::fail("a packet of another size");
    const std::optional<EmwinPacket::PacketHeader> header = EmwinPacket::parseHeader(packet);
    if (!header || header->fileName != QString::fromLatin1(field.toLatin1()) || header->blockNumber != k
        || header->blockTotal != EmwinPacket::MaxBlockTotal)
        FuzzSupport::fail("the header does not read back as built");
    return 0;
}
