// Record cipher throughput on 1 MB of 20-byte texts, beside OpenSSL's Blowfish on the same
// bytes (each text padded with blanks to whole blocks, as the record cipher does).
#include "app/BlowfishCipher.h"
#include "app/CipherKey.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr size_t kTextLength = 20;
// 1,048,576 / 20 truncates to 52,428 texts, so each pass covers 1,048,560 bytes rather than
// exactly 1 MB.
constexpr size_t kTextCount = (1 << 20) / kTextLength;
// Rounds the text length up to whole 8-byte Blowfish blocks: (20 + 7) / 8 * 8 = 24, so each text
// takes three blocks.
constexpr size_t kPadded = (kTextLength + 7) / 8 * 8;

std::vector<CString> makeTexts()
{
    // A fixed seed gives every benchmark the same texts, so the record cipher and OpenSSL runs
    // work on identical bytes.
    std::mt19937 rng(1);
    std::vector<CString> texts;
    texts.reserve(kTextCount);
    for (size_t i = 0; i < kTextCount; ++i) {
        // The array has no terminator; the explicit length of 20 tells CString how many characters
        // to take.
        char t[kTextLength];
        for (char& c : t) c = char('a' + rng() % 26);
        texts.emplace_back(t, int(kTextLength));
    }
    return texts;
}

const CString& key()
{
    // The static local derives the key once, on first use, and all four benchmarks share it.
    static const CString k = DeriveCipherKey("Last Name", "First Name");
    return k;
}

void RecordCipherEncrypt(benchmark::State& state)
{
    const std::vector<CString> texts = makeTexts();
    CBlowfishCipher cipher;
    cipher.SetKey(key());
    CString out;
    for (auto _ : state) {
        for (const CString& t : texts) {
            cipher.Encrypt(t, out);
            benchmark::DoNotOptimize(out.GetString());
        }
    }
    // Only the 20 unpadded bytes per text are counted, the same figure the OpenSSL runs report, so
    // their throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextCount * kTextLength));
}

void RecordCipherDecrypt(benchmark::State& state)
{
    const std::vector<CString> texts = makeTexts();
    CBlowfishCipher cipher;
    cipher.SetKey(key());
    std::vector<CString> stored(texts.size());
    // Every text is encrypted before the timed loop, so the loop measures Decrypt alone.
    for (size_t i = 0; i < texts.size(); ++i) cipher.Encrypt(texts[i], stored[i]);
    CString out;
    for (auto _ : state) {
        for (const CString& s : stored) {
            cipher.Decrypt(s, out);
            benchmark::DoNotOptimize(out.GetString());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextCount * kTextLength));
}

std::vector<unsigned char> paddedBytes()
{
    // Prefilling with blanks leaves bytes 20 to 23 of each 24-byte slot as the padding.
    std::vector<unsigned char> buf(kTextCount * kPadded, ' ');
    const std::vector<CString> texts = makeTexts();
    for (size_t i = 0; i < kTextCount; ++i) std::memcpy(&buf[i * kPadded], texts[i].GetString(), kTextLength);
    return buf;
}

void OpenSslBlowfish(benchmark::State& state, int mode)
{
    std::vector<unsigned char> buf = paddedBytes();
    BF_KEY bf;
    BF_set_key(&bf, key().GetLength(), reinterpret_cast<const unsigned char*>(key().GetString()));
    for (auto _ : state) {
        // Works in place, one 8-byte block per call, so each iteration starts from the previous
        // iteration's output.
        for (size_t p = 0; p < buf.size(); p += 8) BF_ecb_encrypt(&buf[p], &buf[p], &bf, mode);
        // Makes the writes into buf count as observed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextCount * kTextLength));
}

void OpenSslEncrypt(benchmark::State& state) { OpenSslBlowfish(state, BF_ENCRYPT); }
void OpenSslDecrypt(benchmark::State& state) { OpenSslBlowfish(state, BF_DECRYPT); }

}  // namespace

#pragma GCC diagnostic pop

BENCHMARK(RecordCipherEncrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSslEncrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordCipherDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSslDecrypt)->Unit(benchmark::kMillisecond);
