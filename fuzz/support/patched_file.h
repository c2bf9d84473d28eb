#pragma once
// Damaged copies of a database file: the fuzzer's bytes are patches, three bytes of file offset
// (taken modulo the file's size) and one byte XOR-ed in there.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

inline void WritePatchedFile(const std::string& path, std::string bytes, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 4 <= size && !bytes.empty(); i += 4) {
        const size_t offset = (size_t(data[i]) << 16 | size_t(data[i + 1]) << 8 | data[i + 2]) % bytes.size();
        bytes[offset] = char(bytes[offset] ^ data[i + 3]);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
