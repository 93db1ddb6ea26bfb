#include "text/byte_search.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace ostrafel {
namespace {

// Sixteen bytes, compared all at once: a comparison gives 0xFF in each
// lane where it holds and 0 elsewhere (GCC's and Clang's vector types,
// which become SIMD instructions where the processor has them).
using Block = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kBlockBytes = sizeof(Block);

Block load(const char* p) {
  Block block;
  std::memcpy(&block, p, kBlockBytes);
  return block;
}

Block filled(char c) {
  const auto b = static_cast<unsigned char>(c);
  return Block{b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b};
}

// A comparison's lanes as bytes.
template <typename Lanes>
Block bytesOf(Lanes lanes) {
  return std::bit_cast<Block>(lanes);
}

// The first lane of `block` that is not 0, or kBlockBytes.
std::size_t firstLaneSet(Block block) {
  std::uint64_t halves[2];
  std::memcpy(halves, &block, kBlockBytes);
  for (std::size_t h = 0; h < 2; ++h) {
    if (halves[h] == 0) continue;
    const int zeroBits = std::endian::native == std::endian::little ? std::countr_zero(halves[h])
                                                                    : std::countl_zero(halves[h]);
    return h * 8 + static_cast<std::size_t>(zeroBits) / 8;
  }
  return kBlockBytes;
}

std::size_t laneSum(Block counts) {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < kBlockBytes; ++i) sum += counts[i];
  return sum;
}

// The LFs in `bytes`, where they hold no CR; false where they hold one.
bool countLineFeeds(std::string_view bytes, std::size_t& count) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const Block cr = filled('\r');
  const Block lf = filled('\n');
  Block crs{};
  while (static_cast<std::size_t>(end - p) >= kBlockBytes) {
    // Lanes count to 255 at most before they are summed.
    Block counts{};
    for (int i = 0; i < 255 && static_cast<std::size_t>(end - p) >= kBlockBytes; ++i) {
      const Block here = load(p);
      counts -= bytesOf(here == lf);  // a lane that holds is 255, that is -1
      crs |= bytesOf(here == cr);
      p += kBlockBytes;
    }
    count += laneSum(counts);
  }
  for (; p < end; ++p) {
    if (*p == '\r') return false;
    count += *p == '\n' ? 1 : 0;
  }
  return firstLaneSet(crs) == kBlockBytes;
}

// The line ends in `bytes` that hold CRs: each CR, and each LF that
// follows none (the first byte counted as if no CR stood before it).
std::size_t countWithCrs(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  std::size_t count = *p == '\r' || *p == '\n' ? 1 : 0;
  ++p;
  const Block cr = filled('\r');
  const Block lf = filled('\n');
  while (static_cast<std::size_t>(end - p) >= kBlockBytes) {
    Block counts{};
    for (int i = 0; i < 255 && static_cast<std::size_t>(end - p) >= kBlockBytes; ++i) {
      const Block here = load(p);
      const Block before = load(p - 1);
      counts -= bytesOf((here == cr) | ((here == lf) & ~(before == cr)));
      p += kBlockBytes;
    }
    count += laneSum(counts);
  }
  for (; p < end; ++p) count += *p == '\r' || (*p == '\n' && p[-1] != '\r') ? 1 : 0;
  return count;
}

}  // namespace

std::size_t countLineEnds(std::string_view bytes, bool afterCr) {
  if (bytes.empty()) return 0;
  // An LF right after a CR ends no line of its own.
  const std::size_t lfAfterCr = afterCr && bytes[0] == '\n' ? 1 : 0;
  std::size_t count = 0;
  if (countLineFeeds(bytes, count)) return count - lfAfterCr;
  return countWithCrs(bytes) - lfAfterCr;
}

const char* findFirstOf(const char* p, const char* end, std::string_view stops) {
  const std::size_t n = stops.size() < kMostStops ? stops.size() : kMostStops;
  Block wanted[kMostStops];
  for (std::size_t i = 0; i < n; ++i) wanted[i] = filled(stops[i]);
  while (static_cast<std::size_t>(end - p) >= kBlockBytes) {
    const Block here = load(p);
    Block found{};
    for (std::size_t i = 0; i < n; ++i) found |= bytesOf(here == wanted[i]);
    const std::size_t lane = firstLaneSet(found);
    if (lane < kBlockBytes) return p + lane;
    p += kBlockBytes;
  }
  for (; p < end; ++p) {
    for (std::size_t i = 0; i < n; ++i) {
      if (*p == stops[i]) return p;
    }
  }
  return end;
}

const char* findFirstOfOrLineEnd(const char* p, const char* end, char a, char b) {
  const Block wantedA = filled(a);
  const Block wantedB = filled(b);
  // Every byte below 14 stands for the LF and the CR: a chunk that holds
  // none of them all is passed over with one test, one that holds one is
  // searched exactly (a tab or another control byte there finds nothing).
  const Block fourteen = filled(14);
  const Block lf = filled('\n');
  const Block cr = filled('\r');
  constexpr std::size_t kChunk = 4 * kBlockBytes;
  while (static_cast<std::size_t>(end - p) >= kChunk) {
    Block any{};
    for (std::size_t i = 0; i < kChunk; i += kBlockBytes) {
      const Block here = load(p + i);
      any |= bytesOf((here == wantedA) | (here == wantedB) | (here < fourteen));
    }
    if (firstLaneSet(any) < kBlockBytes) {
      for (std::size_t i = 0; i < kChunk; i += kBlockBytes) {
        const Block here = load(p + i);
        const std::size_t lane =
            firstLaneSet(bytesOf((here == wantedA) | (here == wantedB) | (here == lf) | (here == cr)));
        if (lane < kBlockBytes) return p + i + lane;
      }
    }
    p += kChunk;
  }
  for (; p < end; ++p) {
    if (*p == a || *p == b || *p == '\n' || *p == '\r') return p;
  }
  return end;
}

}  // namespace ostrafel
