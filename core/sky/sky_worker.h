#pragma once
// The sky drawn off the window's thread. On a GPU that is a CPU rasteriser (llvmpipe) the GPU
// works inside each submission, and a new set of layer kinds builds its pipeline for seconds:
// done on the window's thread, either would freeze the window. The worker has a GPU device of
// its own on a thread of its own, with the renderer and every sky pipeline, and hands back
// plain pixels: preview pictures (drawn with render_preview) and export faces (start_face and
// continue_face), a turn of each in alternation.
//
// Every GPU object of the worker is made, used and let go on its thread: the device's instance
// is its own, so nothing of it is touched from the window's thread.

#include "core/export/face_pixels.h"
#include "core/preset/preset.h"
#include "core/sky/preview.h"
#include "core/sky/shaders.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace caelumix {

struct SkyWorkerOptions {
  std::string sky_wgsl{shaders::sky_wgsl};  // tests swap in a broken shader
  // How much GPU work a turn submits before the worker looks for newer requests.
  std::chrono::nanoseconds turn = std::chrono::milliseconds(40);
  PreviewPacing pacing{};  // its turn budget is taken from `turn`
};

// A preview picture as render_preview draws it: `width` x `height` rgba16float texels (binary16
// bits, linear light), four a pixel, rows from the top without padding.
struct Picture {
  PreviewKey key;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint16_t> texels;
};

struct PictureRequest {
  PreviewKey key;
  uint32_t width = 1;
  uint32_t height = 1;
  bool operator==(const PictureRequest&) const = default;
};

struct FaceRequest {
  Preset preset;
  uint32_t face = 0;  // 0..5: +X, -X, +Y, -Y, +Z, -Z
  uint32_t side = 1;
  uint32_t samples = 1;
  uint32_t march = 1;
};

// A face as it came back: its pixels, or a one-line message.
struct FaceResult {
  uint32_t face = 0;
  bool ok = false;
  FacePixels pixels;
  std::string message;
};

class SkyWorker {
 public:
  // Starts the thread, which brings up its GPU device; never blocks on it.
  explicit SkyWorker(SkyWorkerOptions options = {});
  // Finishes the work in hand (a band, or a pipeline build under way), lets every GPU object
  // go on the worker's thread and joins it.
  ~SkyWorker();
  SkyWorker(const SkyWorker&) = delete;
  SkyWorker& operator=(const SkyWorker&) = delete;

  // Asks for a picture; the newest request wins. A picture built in bands makes way for a newer
  // request between its turns; one drawn in a single submission is always handed back. A
  // request equal to the last one asks for nothing.
  void ask_picture(const PictureRequest& request);
  // The newest picture finished since the last call, if any.
  std::optional<Picture> take_picture();

  // Asks for one export face, in place of any face asked before and not yet taken.
  void ask_face(FaceRequest request);
  // The face asked for, once it is done or has failed.
  std::optional<FaceResult> take_face();
  // Forgets the face asked for: it never comes.
  void drop_face();

  // True while the worker builds the sky pipeline of a picture's layer kinds (seconds on a CPU
  // rasteriser with a cold shader cache), or brings up its device.
  bool preparing_shader() const;
  // Why the worker has no GPU, once its bring-up failed.
  std::optional<std::string> failure() const;

 private:
  struct Desk;  // the thread's own: its GPU objects and the work in hand

  // The thread's loop: the wait, then a turn of each kind of work there is.
  void run();
  // Waits for work and takes the newest requests in hand; false once the worker is to stop.
  bool wait_for_work(Desk& desk);
  // Draws the picture in hand (or a turn's bands of it) and hands it back once whole.
  void picture_turn(Desk& desk);
  // Submits a turn's bands of the face in hand, and hands it back once it is done or failed.
  void face_turn(Desk& desk);
  void set_preparing(bool preparing);
  void hand_face_back(Desk& desk, FaceResult result);

  SkyWorkerOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool preparing_ = true;
  std::optional<std::string> failure_;

  // Requests are numbered as they come: the newest picture request is number pictures_asked_.
  std::optional<PictureRequest> picture_request_;  // the newest
  std::uint64_t pictures_asked_ = 0;
  std::optional<Picture> picture_ready_;

  std::optional<FaceRequest> face_request_;  // until its face is handed back or dropped
  std::uint64_t faces_asked_ = 0;            // face requests and drops
  std::optional<FaceResult> face_ready_;

  std::thread thread_;  // last: starts once everything above is made
};

}  // namespace caelumix
