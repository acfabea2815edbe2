/*
 * Streams a reader's bytes to a wave output: Open picks the reader and sets the output's format,
 * Play starts the device, and the output then pulls bytes through FillBuffer and reports the end
 * through OnStop.
 */
#include "audio/audio_player.h"

#include <algorithm>

namespace zv {

KAudioPlayer::KAudioPlayer(std::unique_ptr<WaveOutput> output) : output_(std::move(output)) {
  output_->SetFormat(22050, 16, 1);
  output_->SetBuffers(512, 64);
  output_->Events.OnStart = [this] { playing_ = true; };
  output_->Events.OnStop = [this] { OnStop(); };
  output_->Events.OnFillBuffer = [this](std::uint8_t* b, std::uint32_t& n) { return FillBuffer(b, n); };
}

KAudioPlayer::~KAudioPlayer() {
  // The callback is dropped before StopNow so that the end report raised by stopping is not passed
  // on, and the events are cleared afterwards so the output keeps no lambdas capturing this.
  progress_ = nullptr;
  output_->StopNow();
  output_->Events = {};
}

int KAudioPlayer::Open(const std::filesystem::path& file) {
  if (opened_) return 0;
  reader_ = ReaderForFile(file);
  if (const int st = reader_->Open(file); st != 0) {
    reader_.reset();
    return st;
  }
  const WavFormat& f = reader_->Format();
  output_->SetFormat(static_cast<int>(f.Rate), f.Bits, f.Channels);
  // At least 512 bytes per buffer; the buffer count follows the rate, 11 at 22050 Hz.
  output_->SetBuffers(std::max<std::uint32_t>(reader_->SuggestedBufferSize(), 512), static_cast<int>(f.Rate / 2000));
  duration_text_ = FormatTime(reader_->DurationMs());
  opened_ = true;
  return 0;
}

int KAudioPlayer::Play(PlayProgress progress) {
  progress_ = std::move(progress);
  // The device starts only when data remains and it is idle; otherwise Play just stores the
  // callback and returns 0.
  if (reader_ && reader_->Position() < reader_->DataSize() && !output_->Active()) {
    if (!output_->Start()) return -1;
  }
  return 0;
}

void KAudioPlayer::Stop() {
  if (!opened_) return;
  if (output_->Active()) output_->StopNow();
  reader_->Close();
  opened_ = false;
}

void KAudioPlayer::Seek(std::uint32_t position) {
  if (reader_ && position <= reader_->DataSize()) reader_->Seek(position);
}

bool KAudioPlayer::FillBuffer(std::uint8_t* buffer, std::uint32_t& size) {
  if (!reader_) {
    size = 0;
    return false;
  }
  const std::uint32_t pos = reader_->Position();
  const std::uint32_t left = pos < reader_->DataSize() ? reader_->DataSize() - pos : 0;
  size = std::min(size, left);
  if (size > 0) reader_->Read(buffer, size);
  if (progress_ && reader_->Position() <= reader_->DataSize()) progress_(reader_->Position(), reader_->DataSize());
  return size > 0;
}

void KAudioPlayer::OnStop() {
  playing_ = false;
  if (progress_) progress_(-1, -1);
}

}  // namespace zv
