#pragma once
// Integer status codes of the audio engine: 0 is success, every function names its own failures.
// The encoder's and decoder's codes live in their own ranges so they never read as a file error.

#include <cstdint>
#include <functional>

namespace zv {

// Progress of a long operation; what done and total count is per function. May be empty.
using Progress = std::function<void(std::int32_t done, std::int32_t total)>;

inline constexpr int kStatusOk = 0;
// No memory for the samples after an insertion point.
inline constexpr int kStatusNoMemory = -30;

// WAV reading (memImportWav, WaveToMp3; KWavPcmAudioFile adds 256).
inline constexpr int kWavCannotOpen = -1;
inline constexpr int kWavNoWaveForm = -2;
inline constexpr int kWavNoFmt = -3;
inline constexpr int kWavFmtTooShort = -4;
inline constexpr int kWavFmtShortRead = -5;
inline constexpr int kWavNotSupported = -6;  // not PCM, 1 or 2 channels, 8 or 16 bits, 1..65535 Hz
inline constexpr int kWavCannotLeaveFmt = -7;
inline constexpr int kWavNoData = -8;

// WAV writing (memSaveWav).
inline constexpr int kWavSaveCreate = -2;
inline constexpr int kWavSaveRiff = -3;
inline constexpr int kWavSaveFmt = -4;
inline constexpr int kWavSaveFmtWrite = -5;
inline constexpr int kWavSaveLeaveFmt = -6;
inline constexpr int kWavSaveData = -7;
inline constexpr int kWavSaveLeaveData = -8;
inline constexpr int kWavSaveLeaveRiff = -9;

// Raw "AERF" clips and step files.
inline constexpr int kRawCannotOpen = -1;
inline constexpr int kRawBadTag = -2;

// MP3 output file cannot be created or written (memSaveMp3, WaveToMp3, Mp3ToMp3).
inline constexpr int kMp3CannotCreate = -8;

// The encoder's failures are -100 - its own code, the decoder's -200 - its own code.
inline constexpr int kEncoderBase = -100;
inline constexpr int kDecoderBase = -200;
inline constexpr int EncoderStatus(int library_result) {
  return kEncoderBase - (library_result < 0 ? -library_result : (library_result == 0 ? 1 : library_result));
}
inline constexpr int DecoderStatus(int library_result) {
  return kDecoderBase - (library_result < 0 ? -library_result : (library_result == 0 ? 1 : library_result));
}
inline constexpr bool IsEncoderStatus(int status) { return status <= kEncoderBase && status > kDecoderBase; }
inline constexpr bool IsDecoderStatus(int status) { return status <= kDecoderBase; }

}  // namespace zv
