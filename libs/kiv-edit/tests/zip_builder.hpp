#pragma once
// A hand-made ZIP writer for the bundle reader's tests: it writes what libzip
// would refuse to (duplicate or unsafe names, lying sizes, bad CRCs, other
// methods, the encryption flag) and huge zero-filled entries without holding
// them in memory.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ziptest {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
    std::string name;
    Bytes stored;              // the bytes as they sit in the archive
    std::uint16_t method = 0;  // 0 STORED, 8 DEFLATE
    std::uint32_t crc = 0;
    std::uint64_t size = 0;  // declared uncompressed size
    std::uint16_t flags = 0;
};

inline Bytes to_bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline std::uint32_t crc_of(const Bytes& data) {
    return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// Raw DEFLATE (no zlib header) of `data` in one call; Z_FINISH ends the
// stream, Z_FULL_FLUSH leaves it open on a byte boundary.
inline Bytes raw_deflate(const Bytes& data, int flush = Z_FINISH) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, data.size()) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline Entry stored(std::string name, std::string_view content) {
    Entry e{std::move(name), to_bytes(content), 0, 0, content.size(), 0};
    e.crc = crc_of(e.stored);
    return e;
}

inline Entry deflated(std::string name, std::string_view content) {
    const Bytes data = to_bytes(content);
    return Entry{std::move(name), raw_deflate(data), 8, crc_of(data), data.size(), 0};
}

// `mib` MiB of zero bytes, DEFLATE: the same fully flushed block repeated,
// then an empty final block. A few kilobytes whatever the size.
inline Entry zeros(std::string name, std::uint64_t mib, std::uint64_t extra_bytes = 0) {
    const Bytes chunk(1 << 20, 0);
    const Bytes block = raw_deflate(chunk, Z_FULL_FLUSH);

    Entry e{std::move(name), {}, 8, 0, mib * (1u << 20) + extra_bytes, 0};
    uLong crc = crc32(0, nullptr, 0);
    for (std::uint64_t i = 0; i < mib; ++i) {
        e.stored.insert(e.stored.end(), block.begin(), block.end());
        crc = crc32(crc, chunk.data(), static_cast<uInt>(chunk.size()));
    }
    // The tail: extra zero bytes and the final block.
    const Bytes tail_in(extra_bytes, 0);
    const Bytes tail = raw_deflate(tail_in);
    e.stored.insert(e.stored.end(), tail.begin(), tail.end());
    // crc32 with a null buffer answers the initial value: only feed real bytes.
    if (extra_bytes != 0) crc = crc32(crc, tail_in.data(), static_cast<uInt>(tail_in.size()));
    e.crc = static_cast<std::uint32_t>(crc);
    return e;
}

class Writer {
  public:
    void u16(Bytes& b, std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(Bytes& b, std::uint64_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    Bytes build(const std::vector<Entry>& entries) {
        Bytes out, central;
        for (const Entry& e : entries) {
            const std::uint64_t offset = out.size();
            u32(out, 0x04034b50);
            u16(out, 20);
            u16(out, e.flags);
            u16(out, e.method);
            u16(out, 0);       // time
            u16(out, 0x0021);  // date
            u32(out, e.crc);
            u32(out, e.stored.size());
            u32(out, e.size);
            u16(out, static_cast<std::uint32_t>(e.name.size()));
            u16(out, 0);
            out.insert(out.end(), e.name.begin(), e.name.end());
            out.insert(out.end(), e.stored.begin(), e.stored.end());

            u32(central, 0x02014b50);
            u16(central, 20);
            u16(central, 20);
            u16(central, e.flags);
            u16(central, e.method);
            u16(central, 0);
            u16(central, 0x0021);
            u32(central, e.crc);
            u32(central, e.stored.size());
            u32(central, e.size);
            u16(central, static_cast<std::uint32_t>(e.name.size()));
            u16(central, 0);
            u16(central, 0);
            u16(central, 0);
            u16(central, 0);
            u32(central, 0);
            u32(central, offset);
            central.insert(central.end(), e.name.begin(), e.name.end());
        }
        const std::uint64_t cd_offset = out.size();
        out.insert(out.end(), central.begin(), central.end());
        u32(out, 0x06054b50);
        u16(out, 0);
        u16(out, 0);
        u16(out, static_cast<std::uint32_t>(entries.size()));
        u16(out, static_cast<std::uint32_t>(entries.size()));
        u32(out, central.size());
        u32(out, cd_offset);
        u16(out, 0);
        return out;
    }
};

inline Bytes zip(const std::vector<Entry>& entries) {
    return Writer{}.build(entries);
}

// The central directory of an archive: name, method, DOS time and date.
struct CentralEntry {
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint16_t flags = 0;
};

inline std::vector<CentralEntry> central_directory(const Bytes& zip) {
    auto rd16 = [&](std::size_t p) { return static_cast<std::uint16_t>(zip[p] | (zip[p + 1] << 8)); };
    auto rd32 = [&](std::size_t p) {
        return static_cast<std::uint32_t>(zip[p] | (zip[p + 1] << 8) | (zip[p + 2] << 16) |
                                          (static_cast<std::uint32_t>(zip[p + 3]) << 24));
    };
    std::vector<CentralEntry> out;
    if (zip.size() < 22) return out;
    std::size_t eocd = zip.size() - 22;
    while (eocd > 0 && rd32(eocd) != 0x06054b50) --eocd;
    const std::uint16_t count = rd16(eocd + 10);
    std::size_t p = rd32(eocd + 16);
    for (std::uint16_t i = 0; i < count; ++i) {
        CentralEntry e;
        e.flags = rd16(p + 8);
        e.method = rd16(p + 10);
        e.time = rd16(p + 12);
        e.date = rd16(p + 14);
        const std::uint16_t name_len = rd16(p + 28), extra = rd16(p + 30), comment = rd16(p + 32);
        e.name.assign(reinterpret_cast<const char*>(&zip[p + 46]), name_len);
        out.push_back(std::move(e));
        p += 46 + name_len + extra + comment;
    }
    return out;
}

}  // namespace ziptest
