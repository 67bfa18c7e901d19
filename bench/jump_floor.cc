// brenlo_jump_floor: the least work a renumbering that keeps its jumps must
// do, as one process, for the command-line benchmark to hold brenlo against.
//
//   brenlo_jump_floor FILE OUT
//
// Reads FILE whole, decodes its UTF-8 into 16-bit units (as brenlo hands a
// text to the library), makes one pass over the units that records where
// every line starts (the line table a renumbering needs to send a jump to
// its line), encodes the units back into UTF-8 and writes them to OUT. No
// number is changed: what is left out is exactly what brenlo adds on top,
// the reading of the jumps and the new numbers. Prints the number of lines.
// Exits 1 when the file cannot be read or written, or holds a byte that
// cannot begin a UTF-8 character.
//
// The scans take sixteen bytes (eight units) a step with SSE2, and a byte
// at a time elsewhere, as brenlo's own do; the memory is allocated once,
// sized from the input.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Decodes `n` bytes of UTF-8 into `out`; returns the units written, or -1
// for bytes that are not UTF-8.
long long Decode(const unsigned char* in, std::size_t n, char16_t* out) {
  std::size_t i = 0;
  char16_t* o = out;
  while (i < n) {
#if defined(__SSE2__)
    if (n - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      if (_mm_movemask_epi8(v) == 0) {
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
        i += 16;
        o += 16;
        continue;
      }
    }
#endif
    const unsigned char b = in[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < n) {
      *o++ = static_cast<char16_t>(((b & 0x1F) << 6) | (in[i + 1] & 0x3F));
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < n) {
      *o++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F));
      i += 3;
    } else if ((b & 0xF8) == 0xF0 && i + 3 < n) {
      const std::uint32_t cp =
          ((b & 0x07u) << 18) | ((in[i + 1] & 0x3Fu) << 12) | ((in[i + 2] & 0x3Fu) << 6) | (in[i + 3] & 0x3Fu);
      *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      i += 4;
    } else {
      return -1;
    }
  }
  return o - out;
}

// The start of every line of units[0, n): offset 0, then one past each '\n'.
void LineStarts(const char16_t* units, std::size_t n, std::vector<std::uint32_t>& starts) {
  starts.push_back(0);
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi16('\n');
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, newline)));
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      starts.push_back(static_cast<std::uint32_t>(i + bit / 2 + 1));
      mask &= ~(3u << bit);
    }
  }
#endif
  for (; i < n; ++i) {
    if (units[i] == u'\n') starts.push_back(static_cast<std::uint32_t>(i + 1));
  }
}

// Encodes `n` units into UTF-8 at `out`; returns the bytes written.
std::size_t Encode(const char16_t* units, std::size_t n, unsigned char* out) {
  std::size_t i = 0;
  unsigned char* o = out;
  while (i < n) {
#if defined(__SSE2__)
    if (n - i >= 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
      const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128())) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
        i += 16;
        o += 16;
        continue;
      }
    }
#endif
    std::uint32_t cp = units[i++];
    if (cp >= 0xD800 && cp < 0xDC00 && i < n) cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i++] - 0xDC00);
    if (cp < 0x80) {
      *o++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
      *o++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
      *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *o++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
      *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
      *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
      *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
      *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
  }
  return static_cast<std::size_t>(o - out);
}

bool ReadWhole(const char* path, std::unique_ptr<unsigned char[]>& bytes, std::size_t* size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  *size = static_cast<std::size_t>(st.st_size);
  bytes.reset(new unsigned char[*size + 1]);
  std::size_t got = 0;
  while (got < *size) {
    const ssize_t r = read(fd, bytes.get() + got, *size - got);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  close(fd);
  return got == *size;
}

bool WriteWhole(const char* path, const unsigned char* data, std::size_t size) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t w = write(fd, data + done, size - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  return close(fd) == 0 && done == size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE OUT\n", argv[0]);
    return 2;
  }
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size = 0;
  if (!ReadWhole(argv[1], bytes, &size)) {
    std::fprintf(stderr, "%s: %s cannot be read\n", argv[0], argv[1]);
    return 1;
  }
  std::unique_ptr<char16_t[]> units(new char16_t[size + 1]);
  const long long length = Decode(bytes.get(), size, units.get());
  if (length < 0) {
    std::fprintf(stderr, "%s: %s is not UTF-8\n", argv[0], argv[1]);
    return 1;
  }
  std::vector<std::uint32_t> starts;
  starts.reserve(size / 16 + 1);
  LineStarts(units.get(), static_cast<std::size_t>(length), starts);
  // Back into the input's own block: UTF-8 from units never takes more
  // bytes than the UTF-8 it was decoded from.
  const std::size_t written = Encode(units.get(), static_cast<std::size_t>(length), bytes.get());
  if (!WriteWhole(argv[2], bytes.get(), written)) {
    std::fprintf(stderr, "%s: %s cannot be written\n", argv[0], argv[2]);
    return 1;
  }
  std::printf("%zu\n", starts.size() - (length > 0 && units[length - 1] == u'\n' ? 1 : 0));
  return 0;
}
