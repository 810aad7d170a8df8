// Terminal bytes as any bytes, in any chunks at any times: the decoder uses every byte once,
// never reads past what it was fed, and leaves nothing pending once the escape delay has
// passed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/terminal/keydecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    machine::KeyDecoderOptions options;
    options.utf8 = (data[0] & 1) != 0;
    machine::KeyDecoder decoder(options);
    ++data;
    --size;

    // One step over the whole input: a complete or unknown match covers at least one byte and
    // no more than there are.
    const machine::DecodeResult first = decoder.decode(data, size);
    if (size > 0 && first.match != machine::Match::Partial &&
        (first.length == 0 || first.length > size))
        abort();

    // The stream: each chunk is preceded by a byte giving its length (low 4 bits) and the time
    // passed before it came (high 4 bits, in tens of milliseconds).
    uint64_t now = 0;
    size_t at = 0;
    machine::DecodedKey key;
    while (at < size) {
        const uint8_t control = data[at++];
        now += static_cast<uint64_t>(control >> 4) * 10;
        decoder.expire(now);
        size_t length = control & 0x0F;
        if (length > size - at) length = size - at;
        decoder.feed(data + at, length, now);
        at += length;
        while (decoder.pop(key)) {}
        const int64_t deadline = decoder.next_deadline(now);
        if (decoder.pending() != (deadline >= 0)) abort();
    }
    decoder.expire(now + 100000);
    while (decoder.pop(key)) {}
    if (decoder.pending()) abort();
    return 0;
}
