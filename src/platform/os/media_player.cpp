#include "platform/os/media_player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "platform/os/paths.h"
#include "platform/text/exceptions.h"
#include "platform/ui/application.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadAt(int fd, void* buffer, size_t count, int64_t offset) {
  return ::pread(fd, buffer, count, offset) == static_cast<ssize_t>(count);
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr int64_t kUnplayable = kWavUnplayable;

}  // namespace

// 0 when the file is no RIFF WAVE (the sound system then refuses it); kUnplayable
// when its header contradicts itself (the byte rate or block size is not what the
// sample rate, channels and sample size make, or the data chunk claims more than the
// file holds), since such a header could stretch the time at will.
int64_t WavDurationMs(int fd, int64_t file_size) {
  uint8_t riff[12];
  if (!ReadAt(fd, riff, sizeof riff, 0) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return 0;
  }
  uint32_t byte_rate = 0;
  int64_t pos = sizeof riff;
  while (pos + 8 <= file_size) {
    uint8_t chunk[8];
    if (!ReadAt(fd, chunk, sizeof chunk, pos)) return kUnplayable;
    const uint32_t length = Le32(chunk + 4);
    pos += sizeof chunk;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t format[16];
      if (length < sizeof format || !ReadAt(fd, format, sizeof format, pos)) return kUnplayable;
      const uint32_t channels = Le16(format + 2), sample_rate = Le32(format + 4);
      const uint32_t block_align = Le16(format + 12), bits = Le16(format + 14);
      byte_rate = Le32(format + 8);
      const uint64_t frame = channels * ((bits + 7) / 8);
      if (channels == 0 || sample_rate == 0 || bits == 0 || block_align != frame ||
          byte_rate != uint64_t{sample_rate} * frame) {
        return kUnplayable;
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (byte_rate == 0) return kUnplayable;  // no format before the data
      // The sound system's loader waits for ever for data claimed beyond the end of
      // the file, and every later sound waits behind it: such a file is not played.
      if (length > file_size - pos) return kUnplayable;
      return int64_t{length} * 1000 / byte_rate;
    }
    pos += int64_t{length} + (length & 1);  // chunks are padded to an even length
  }
  return kUnplayable;  // no data chunk
}

namespace {

[[noreturn]] void CannotOpen(const std::string& name, const std::string& reason) {
  throw Exception("Cannot open the sound file '" + name + "': " + reason);
}

// The sound system loads a sound on a thread of its own, and its cache, at program
// exit, waits for that thread while holding the lock the thread needs to finish a
// load: a load still under way at exit hangs the program. So a closed effect whose
// sound is still loading lives on until the load has ended, and the end of the
// application object waits (bounded) for every load under way.
constexpr int kLoadDrainMs = 5000;

bool Loading(const QSoundEffect* effect) { return effect->status() == QSoundEffect::Loading; }

// Waits until the effect's load has ended, delivering only the events of the effect
// and its own objects (the load's end reaches them as queued calls).
void AwaitLoad(QSoundEffect* effect, int64_t deadline_ms, QElapsedTimer& clock) {
  while (Loading(effect) && clock.elapsed() < deadline_ms) {
    QCoreApplication::sendPostedEvents(effect);
    for (QObject* child : effect->findChildren<QObject*>())
      QCoreApplication::sendPostedEvents(child);
    if (Loading(effect)) ::usleep(1000);
  }
}

// A player's loads under way, awaited as the application ends.
struct TLoadWatch {
  virtual void AwaitLoads(int64_t deadline_ms, QElapsedTimer& clock) = 0;

 protected:
  ~TLoadWatch() = default;
};

std::set<TLoadWatch*>& Players() {
  static std::set<TLoadWatch*> players;
  return players;
}

// Runs as the application object ends, before the sound system's cache goes.
void AwaitAllLoads() {
  QElapsedTimer clock;
  clock.start();
  for (TLoadWatch* player : Players()) player->AwaitLoads(kLoadDrainMs, clock);
}

// The sound system keeps a sound it could not load, under its address, for the rest
// of the run: a later request for that address never loads (its reload is queued on a
// loader thread that has stopped). So every opening asks under an address of its own,
// and a file it could not load is not offered again until the file changes.
struct TFileStamp {
  dev_t device;
  ino_t inode;
  off_t size;
  int64_t modified_ns, changed_ns;
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const struct stat& st) {
  auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  return {st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

std::map<std::string, TFileStamp>& RefusedFiles() {
  static std::map<std::string, TFileStamp> refused;  // by absolute path
  return refused;
}

bool Refused(const std::string& absolute, const TFileStamp& stamp) {
  const auto it = RefusedFiles().find(absolute);
  return it != RefusedFiles().end() && it->second == stamp;
}

QUrl AddressOfOpening(const std::string& absolute) {
  static uint64_t openings = 0;
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(absolute));
  url.setFragment(QString::number(++openings));  // not part of the file's name
  return url;
}

}  // namespace

struct TMediaPlayer::Native final : TLoadWatch {
  // Receives the effect's signals and owns the fallback timer; deleting it
  // disconnects everything that could still call back into the player.
  QObject receiver;
  QTimer* fallback = nullptr;
  QSoundEffect* effect = nullptr;      // one per open file
  std::vector<QSoundEffect*> retired;  // closed while their sound was still loading
  int64_t duration_ms = 0;
  // The header contradicts itself, or the sound system could not load the file as it
  // is now: every playback fails.
  bool unplayable = false;
  bool playing = false;  // a playback whose notification is still to come
  bool notify = false;   // that playback asked for it
  bool ended = false;    // a playback has ended since the file was opened
  uint64_t play_id = 0;

  // The duration counts from the end of the load; a sound still loading has
  // kLoadLimit to load, then it fails.
  void StartFallback() {
    const int64_t ms = Loading(effect) ? kLoadLimit : duration_ms + kEndMargin;
    fallback->start(static_cast<int>(std::min<int64_t>(ms, INT32_MAX)));
  }

  // A closed effect goes once its sound is no longer loading.
  void Retire(QSoundEffect* closed) {
    if (!Loading(closed)) {
      closed->deleteLater();
      return;
    }
    retired.push_back(closed);
    QObject::connect(closed, &QSoundEffect::statusChanged, &receiver, [this, closed] {
      if (Loading(closed)) return;
      QObject::disconnect(closed, nullptr, &receiver, nullptr);
      retired.erase(std::find(retired.begin(), retired.end(), closed));
      closed->deleteLater();
    });
  }

  void AwaitLoads(int64_t deadline_ms, QElapsedTimer& clock) override {
    if (effect) AwaitLoad(effect, deadline_ms, clock);
    // A load's end deletes its effect from the list (later); a copy is walked.
    const std::vector<QSoundEffect*> closing = retired;
    for (QSoundEffect* closed : closing) AwaitLoad(closed, deadline_ms, clock);
  }
};

TMediaPlayer::TMediaPlayer() : native_(new Native) { Players().insert(native_); }

TMediaPlayer::~TMediaPlayer() {
  OnNotify = nullptr;
  Players().erase(native_);
  if (QCoreApplication::instance()) {
    QElapsedTimer clock;
    clock.start();
    native_->AwaitLoads(kLoadDrainMs, clock);
  }
  delete native_;  // the receiver goes last: disconnected first, then the effects
}

void TMediaPlayer::Open() {
  Close();
  const std::string path = NativePath(FileName);
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) CannotOpen(FileName, std::strerror(path.empty() ? ENOENT : errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    CannotOpen(FileName, "not a file");
  }
  const int64_t duration = WavDurationMs(fd, st.st_size);
  ::close(fd);
  const std::string absolute = std::filesystem::absolute(path).string();
  const TFileStamp stamp = StampOf(st);
  native_->unplayable = duration == kUnplayable || Refused(absolute, stamp);
  native_->duration_ms = std::max<int64_t>(duration, 0);

  Native& n = *native_;
  static QCoreApplication* hooked = nullptr;  // the application whose end awaits the loads
  if (hooked != QCoreApplication::instance()) {
    qAddPostRoutine(AwaitAllLoads);
    hooked = QCoreApplication::instance();
  }
  if (!n.fallback) {
    n.fallback = new QTimer(&n.receiver);
    n.fallback->setSingleShot(true);
    QObject::connect(n.fallback, &QTimer::timeout, &n.receiver, [this] {
      const QSoundEffect* effect = native_->effect;
      Finish(effect && Loading(effect) ? nvFailure : nvSuccessful);
    });
  }
  n.effect = new QSoundEffect(&n.receiver);
  n.ended = false;
  QSoundEffect* effect = n.effect;
  // Lives with the effect, so a closed effect's failed load is remembered too; made
  // first, so a notification handler that opens the file again already knows.
  QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, absolute, stamp] {
    if (effect->status() == QSoundEffect::Error) RefusedFiles()[absolute] = stamp;
  });
  QObject::connect(effect, &QSoundEffect::playingChanged, &n.receiver, [this, effect] {
    if (!effect->isPlaying()) Finish(nvSuccessful);
  });
  QObject::connect(effect, &QSoundEffect::statusChanged, &n.receiver, [this, effect] {
    if (effect->status() == QSoundEffect::Error) {
      Finish(nvFailure);
    } else if (effect->status() == QSoundEffect::Ready && native_->playing) {
      native_->StartFallback();  // the sound can only start once it is loaded
    }
  });
  if (n.unplayable) return;  // kept from the sound system, which may choke on it
  effect->setSource(AddressOfOpening(absolute));
}

void TMediaPlayer::Play() {
  Native& n = *native_;
  if (n.playing) Finish(nvSuperseded);  // its handler may have closed the player
  if (!n.effect) throw Exception("The media player has no file open");
  n.playing = true;
  n.notify = Notify;
  Notify = false;
  const uint64_t id = ++n.play_id;
  // Asked before play(), which turns a failed effect's status back to "no sound".
  if (n.unplayable || n.effect->status() == QSoundEffect::Error) {
    // Failed while loading, before this playback: its notification still comes
    // from the event loop, as every other does.
    QTimer::singleShot(0, &n.receiver, [this, id] {
      if (native_->playing && native_->play_id == id) Finish(nvFailure);
    });
    return;
  }
  n.effect->play();
  n.StartFallback();
}

void TMediaPlayer::Close() {
  Native& n = *native_;
  QSoundEffect* effect = n.effect;
  if (!effect) return;
  // The effect may be the sender of the signal being handled: it goes later, and
  // nothing it emits reaches the player any more.
  n.effect = nullptr;
  QObject::disconnect(effect, nullptr, &n.receiver, nullptr);
  effect->stop();
  n.Retire(effect);
  n.ended = false;
  Finish(nvAborted);  // last: the handler may open another file
}

TMPModes TMediaPlayer::Mode() const {
  if (!native_->effect) return mpNotReady;
  if (native_->playing) return mpPlaying;
  return native_->ended ? mpStopped : mpOpen;
}

void TMediaPlayer::Finish(TMPNotifyValues value) {
  Native& n = *native_;
  if (!n.playing) return;
  n.playing = false;
  n.ended = true;
  n.fallback->stop();
  if (n.effect && n.effect->isPlaying()) n.effect->stop();  // its playingChanged finds nothing
  if (!n.notify) return;
  n.notify = false;
  notify_value_ = value;
  Application->Guard(OnNotify);
}
