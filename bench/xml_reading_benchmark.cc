// Times the XML reading of one file on one thread against `wc -l` of the
// same file, in interleaved rounds, and prints the medians, the reading's
// speed and the ratio of the two. A measurement, not a test.
// Usage: xml_reading_benchmark FILE [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "text/native_text.h"
#include "xml/transform_reading.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's list in the order of the rounds. Seven values give
// index 3, the true middle; four give index 2, the upper of the two middle ones.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: xml_reading_benchmark FILE [ROUNDS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 7;
  const std::string wc = "wc -l < '" + path + "' > /dev/null";
  std::vector<double> readings, counts;
  std::uint64_t bytes = 0;
  std::int64_t records = 0;
  // Each round times both programs once, so a passing load on the machine tends to fall on both
  // lists and disturbs the ratio less.
  for (int r = 0; r < rounds; ++r) {
    Clock::time_point start = Clock::now();
    // The measured time includes starting a shell and wc, not just the counting.
    if (std::system(wc.c_str()) != 0) {
      std::fprintf(stderr, "wc -l failed\n");
      return 1;
    }
    counts.push_back(secondsSince(start));

    std::error_code error;
    // Opening happens before the clock is restarted, so the reading's time covers readTransforms
    // alone.
    auto file = ostrafel::realFileSystem().openForReading(ostrafel::fromNative(path), error);
    if (!file) {
      std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), error.message().c_str());
      return 1;
    }
    bytes = file->sizeHint().value_or(0);
    // Fresh in each round, so no reading adds to the records of the one before.
    ostrafel::RecordTable table;
    ostrafel::ScanFacts facts;
    ostrafel::XmlFaults faults;
    start = Clock::now();
    error = ostrafel::readTransforms(*file, table, facts, faults);
    // The time is stored before the error is looked at, but an error ends the program, so a failed
    // reading never reaches a median.
    readings.push_back(secondsSince(start));
    if (error) {
      std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), error.message().c_str());
      return 1;
    }
    records = table.recordCount();
  }
  const double reading = median(readings);
  const double count = median(counts);
  std::printf("%s: %.1f MB, %lld records\n", path.c_str(), static_cast<double>(bytes) / 1e6,
              static_cast<long long>(records));
  std::printf("XML reading, one thread: %.3f s, %.0f MB/s (median of %d)\n", reading,
              static_cast<double>(bytes) / 1e6 / reading, rounds);
  std::printf("wc -l:                   %.3f s, %.0f MB/s\n", count, static_cast<double>(bytes) / 1e6 / count);
  // Above 1 the XML reading is the slower one: 0.30 s against 0.20 s prints 1.50.
  std::printf("ratio: %.2f x wc -l\n", reading / count);
  return 0;
}
