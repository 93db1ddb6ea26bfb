#include "scan/record_table.h"

#include <stdexcept>

#include "text/code_page.h"

namespace ostrafel {
namespace {

constexpr std::string_view kPointData = "pointData";

}  // namespace

TransformRecord::TransformRecord(std::u16string_view defName, std::u16string_view x,
                                 std::u16string_view y, std::u16string_view z,
                                 std::u16string_view radius) {
  const std::u16string_view texts[kTextCount] = {defName, x, y, z, radius};
  // A character is at most one byte in a one-byte code page; under another
  // the string grows as it must.
  owned_.reserve(defName.size() + x.size() + y.size() + z.size() + radius.size());
  for (int i = 0; i < kTextCount; ++i) {
    const std::size_t before = owned_.size();
    encodeAnsi(texts[i], owned_);
    lengths_[i] = owned_.size() - before;
  }
  setStarts();
}

std::u16string TransformRecord::wide(Text text) const { return decodeAnsi(bytes(text)); }

std::u16string TransformRecord::positionText() const {
  std::u16string text;
  text.reserve(7 + lengths_[kX] + lengths_[kY] + lengths_[kZ]);
  text.append(u"<").append(xText()).append(u", ").append(yText()).append(u", ").append(zText()).append(u"> ");
  return text;
}

bool isPointData(const TransformRecord& record) {
  return record.bytes(TransformRecord::kDefName).starts_with(kPointData);
}

void RecordTable::addRecord(const TransformRecord& record) {
  std::array<std::size_t, TransformRecord::kTextCount> lengths{};
  if (record.data_ == nullptr) {
    // A record made alone holds its own bytes: they go straight in.
    const std::size_t start = bytes_.size();
    for (int i = 0; i < TransformRecord::kTextCount; ++i) {
      const std::string_view text = record.bytes(static_cast<TransformRecord::Text>(i));
      bytes_.append(text);
      lengths[i] = text.size();
    }
    closeRecord(start, lengths);
    return;
  }
  // Otherwise the texts are gathered first: the record may be a view of this
  // very table, whose bytes move as they grow.
  std::string texts;
  for (int i = 0; i < TransformRecord::kTextCount; ++i) {
    const std::string_view text = record.bytes(static_cast<TransformRecord::Text>(i));
    texts.append(text);
    lengths[i] = text.size();
  }
  const std::size_t start = bytes_.size();
  bytes_.append(texts);
  closeRecord(start, lengths);
}

void RecordTable::append(const RecordTable& more) {
  const std::uint64_t base = bytes_.size();
  bytes_.append(more.bytes_.data(), more.bytes_.size());
  for (const std::uint64_t end : more.ends_) ends_.push_back(base + end);
  pointDataCount_ += more.pointDataCount_;
}

void RecordTable::closeRecord(std::size_t start,
                              const std::array<std::size_t, TransformRecord::kTextCount>& lengths) {
  const std::size_t trailer = bytes_.size();
  for (std::size_t length : lengths) appendBase128(bytes_, length);
  bytes_.push_back(static_cast<char>(bytes_.size() - trailer));
  ends_.push_back(bytes_.size());
  if (std::string_view(bytes_.data() + start, lengths[TransformRecord::kDefName]).starts_with(kPointData)) {
    ++pointDataCount_;
  }
}

void RecordTable::noSuchRecord() { throw std::out_of_range("no such record"); }

}  // namespace ostrafel
