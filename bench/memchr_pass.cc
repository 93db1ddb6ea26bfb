// Reads a file in blocks of 128 KiB and counts its "<" with memchr: the
// floor of a reading that must find every tag of an XML file, the anchor
// of the benchmark's XML workload. Prints the count. Usage: memchr_pass FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: memchr_pass FILE\n");
    return 2;
  }
  const int file = open(argv[1], O_RDONLY);
  if (file < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> block(128 * 1024);
  long long count = 0;
  for (;;) {
    const ssize_t got = read(file, block.data(), block.size());
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (got == 0) break;
    const char* p = block.data();
    const char* const end = p + got;
    while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))) != nullptr) {
      ++count;
      ++p;
    }
  }
  close(file);
  std::printf("%lld\n", count);
  return 0;
}
