/*
 * Chooses a section's pool: none when it is short, else the given one, else its own.
 */
#include "include_writer/record_chunks.h"

namespace ostrafel {

WorkPool* SectionThreads::poolFor(std::int64_t records) {
  if (records < how_.fewestRecords || how_.threads == 0) return nullptr;
  if (how_.pool != nullptr) return how_.pool->threads() == 0 ? nullptr : how_.pool;
  // Made at the first call that needs it, then kept for later ones.
  if (!pool_) {
    const unsigned threads =
        how_.threads == IncludeThreads::kDefaultThreads ? WorkPool::defaultThreads() : how_.threads;
    pool_ = std::make_unique<WorkPool>(threads);
  }
  return pool_->threads() == 0 ? nullptr : pool_.get();
}

}  // namespace ostrafel
