/*
 * Walks the node tree of a binary resource file and refuses it at the first offset, count or flag
 * that does not fit. The header gives the starts of the tree, data and names; nodes then come off
 * a stack that begins with the root, so only reachable ones are examined. Folders push their
 * children, while files have their data block measured. Reader's has must come before u32 or u16,
 * which check no bounds themselves.
 */
#include "resourcefilecheck.h"

#include <QtEndian>

#include <vector>

namespace {

constexpr quint16 kCompressed = 0x01;
constexpr quint16 kDirectory = 0x02;
constexpr quint16 kCompressedZstd = 0x04;

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    bool has(qint64 offset, qint64 length) const
    {
        // Subtracts from the size rather than adding offset and length, so the sum cannot
        // overflow.
        return offset >= 0 && length >= 0 && offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    quint32 u32(qint64 offset) const { return qFromBigEndian<quint32>(m_bytes.constData() + offset); }
    quint16 u16(qint64 offset) const { return qFromBigEndian<quint16>(m_bytes.constData() + offset); }

private:
    const QByteArray &m_bytes;
};

} // namespace

bool ResourceFileCheck::IsWellFormed(const QByteArray &rcc)
{
    const Reader in(rcc);
    if (!in.has(0, 20) || !rcc.startsWith("qres"))
        return false;
    const quint32 version = in.u32(4);
    if (version < 1 || version > 3)
        return false;
    if (version >= 3 && !in.has(0, 24))
        return false;
    const qint64 tree = in.u32(8);
    const qint64 data = in.u32(12);
    const qint64 names = in.u32(16);
    if (!in.has(tree, 0) || !in.has(data, 0) || !in.has(names, 0))
        return false;
    const qint64 nodeSize = version >= 2 ? 22 : 14;
    // Counts whole nodes up to the end of the file: 50 bytes at 22 each give 2. A node index below
    // this count can therefore be read in full.
    const qint64 nodeCount = (rcc.size() - tree) / nodeSize;
    if (nodeCount < 1)
        return false;

    auto nameFits = [&](qint64 node) {
        const qint64 at = names + in.u32(tree + node * nodeSize);
        // A name is a 2-byte length, a 4-byte hash and 2-byte characters: length 5 needs 6 + 10
        // bytes.
        return in.has(at, 6) && in.has(at + 6, qint64(in.u16(at)) * 2);
    };

    std::vector<bool> seen(size_t(nodeCount), false);
    std::vector<qint64> pending{0};
    while (!pending.empty()) {
        const qint64 node = pending.back();
        pending.pop_back();
        // Child ranges of two folders may overlap and queue a node twice; it is examined once.
        if (seen[size_t(node)])
            continue;
        seen[size_t(node)] = true;
        const qint64 at = tree + node * nodeSize;
        const quint16 flags = in.u16(at + 4);
        if (flags & ~(kCompressed | kDirectory | kCompressedZstd))
            return false;
        if (node != 0 && !nameFits(node))
            return false; // the root's name is never read
        if (flags & kDirectory) {
            const qint64 count = in.u32(at + 6);
            const qint64 first = in.u32(at + 10);
            // Children always follow their folder: a link backwards could make a loop.
            if (count > 0 && (first <= node || first >= nodeCount || count > nodeCount - first))
                return false;
            for (qint64 child = first; child < first + count; ++child)
                pending.push_back(child);
        } else {
            if (node == 0)
                return false; // the root is a folder
            const qint64 block = data + in.u32(at + 10);
            if (!in.has(block, 4) || !in.has(block + 4, in.u32(block)))
                return false;
            if ((flags & kCompressed) && in.u32(block) < 4)
                return false; // a zlib block begins with its unpacked size
        }
    }
    return true;
}
