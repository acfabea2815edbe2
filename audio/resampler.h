#pragma once
// Linear-interpolation sample-rate conversion of 16-bit samples, and the FIFO that regroups its
// variable output into the encoder's fixed chunks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zv {

class KResampler {
 public:
  // Both rates must be above 0.
  KResampler(int input_rate, int output_rate);
  // The stream starts as if the sample before it had this value.
  void Reset(std::int16_t first);
  // Converts the next input samples and appends the output to out; returns the samples appended.
  // The state carries over, so a stream converted in blocks equals the stream converted at once.
  std::size_t Process(std::span<const std::int16_t> in, std::vector<std::int16_t>& out);

 private:
  std::int16_t previous_ = 0;
  double input_time_ = 0, output_time_ = 0;
  double input_period_, output_period_;
};

// A FIFO handing out whole blocks of a fixed size. It grows as needed, so a write larger than the
// store (a large rate ratio) cannot overrun it.
class KBlockBuffer {
 public:
  explicit KBlockBuffer(std::size_t block_samples) : block_(block_samples) {}
  void Write(std::span<const std::int16_t> samples);
  // The next complete block, or an empty span when less than one block is stored. The span stays valid
  // until the next Write.
  std::span<const std::int16_t> NextBlock();
  // Whatever is left (less than one block) after the last complete block; empties the buffer.
  std::span<const std::int16_t> TakeRest();

 private:
  std::size_t block_;
  std::vector<std::int16_t> store_;
  std::size_t read_ = 0;
};

}  // namespace zv
