/*
 * Converts sample rates by linear interpolation and regroups the output into fixed blocks.
 * KResampler keeps the last input sample and two clocks in seconds, so blocks of a stream join up
 * without seams. KBlockBuffer is a growable FIFO whose NextBlock returns complete blocks in order.
 * TakeRest returns whatever is left over.
 */
#include "audio/resampler.h"

#include <algorithm>

namespace zv {

KResampler::KResampler(int input_rate, int output_rate)
    : input_period_(1.0 / std::max(1, input_rate)), output_period_(1.0 / std::max(1, output_rate)) {
  Reset(0);
}

void KResampler::Reset(std::int16_t first) {
  previous_ = first;
  // The clock starts one input period in, so output time 0 falls on the segment between the
  // assumed previous sample and the first real one.
  input_time_ = input_period_;
  output_time_ = 0;
}

std::size_t KResampler::Process(std::span<const std::int16_t> in, std::vector<std::int16_t>& out) {
  const std::size_t before = out.size();
  for (const std::int16_t s : in) {
    // The line through (input time - input period, previous) and (input time, s).
    const double slope = (double(s) - previous_) / input_period_;
    const double intercept = ((double(previous_) - s) * input_time_ + input_period_ * s) / input_period_;
    previous_ = s;
    // Each input sample emits every output time up to its own time. From 8000 to 16000 Hz, the
    // first sample gives three outputs (0, 62.5 and 125 µs), and each later sample gives two.
    while (output_time_ <= input_time_) {
      const double v = output_time_ * slope + intercept + 0.5;
      out.push_back(static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)));
      output_time_ += output_period_;
    }
    input_time_ += input_period_;
  }
  return out.size() - before;
}

void KBlockBuffer::Write(std::span<const std::int16_t> samples) {
  // Consumed samples are dropped once they make up half the store. This keeps the store from
  // growing without bound, at the cost of moving the unread part.
  if (read_ > 0 && read_ >= store_.size() / 2) {
    store_.erase(store_.begin(), store_.begin() + static_cast<std::ptrdiff_t>(read_));
    read_ = 0;
  }
  store_.insert(store_.end(), samples.begin(), samples.end());
}

std::span<const std::int16_t> KBlockBuffer::NextBlock() {
  // A block size of 0 never yields a block, so a caller's loop over NextBlock always ends.
  if (block_ == 0 || store_.size() - read_ < block_) return {};
  std::span<const std::int16_t> b(store_.data() + read_, block_);
  read_ += block_;
  return b;
}

std::span<const std::int16_t> KBlockBuffer::TakeRest() {
  std::span<const std::int16_t> r(store_.data() + read_, store_.size() - read_);
  read_ = store_.size();
  return r;
}

}  // namespace zv
