// Encodes sky-like strips in every export format and, on the same pixels in the same run,
// with libpng (zlib level 6), the OpenEXR library (ZIP, half RGB, one thread) and stb's
// Radiance writer; prints time, input MB/s, output size and peak memory of each.
//
//   bench_encode              the strips of a 1024 and a 4096 face
//   bench_encode 256 1024     the strips of the faces given
//   bench_encode --ours 4096  our writers only, without the references
//   bench_encode --write DIR 256  also saves our four files into DIR, to look at

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "core/export/deflate.h"
#include "core/export/encode.h"
#include "core/export/half.h"
#include "core/export/hdr.h"
#include "core/export/strip.h"

#ifdef CAELUMIX_HAVE_LIBPNG
#include <png.h>
#endif
#ifdef CAELUMIX_HAVE_OPENEXR
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>
#endif
#ifdef CAELUMIX_HAVE_STB_WRITE
#include <stb_image_write.h>
#endif

using namespace caelumix;

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- the picture: a sky with a horizon, soft clouds, a sun and render noise ----

// Any well-mixed hash serves for the picture's noise; the dither's own is at hand.
float hash01(std::uint32_t x) { return dither_hash(x); }

// Smooth value noise on a lattice of the given cell size.
float value_noise(float x, float y, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const float tx = x - fx, ty = y - fy;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int dx, int dy) {
    const auto ix = static_cast<std::uint32_t>(static_cast<int>(fx) + dx);
    const auto iy = static_cast<std::uint32_t>(static_cast<int>(fy) + dy);
    return hash01(ix * 0x9E3779B1u ^ iy * 0x85EBCA77u ^ seed);
  };
  const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
  const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
  return top + (bottom - top) * sy;
}

FacePixels sky_face(std::uint32_t face, std::uint32_t side) {
  FacePixels pixels(std::size_t{side} * side);
  for (std::uint32_t r = 0; r < side; ++r) {
    for (std::uint32_t c = 0; c < side; ++c) {
      const float u = (c + 0.5f) / side, v = (r + 0.5f) / side;
      // Height above the horizon: the top face is all sky, the bottom all ground.
      const float up = face == 2 ? 1.0f : face == 3 ? -1.0f : 1.0f - 2.0f * v;
      float red, green, blue;
      if (up > 0) {
        const float t = std::sqrt(up);
        red = 0.55f - 0.45f * t, green = 0.65f - 0.35f * t, blue = 0.9f - 0.1f * t;
        float cloud = 0;
        float scale = 6.0f, weight = 0.5f;
        for (std::uint32_t octave = 0; octave < 4; ++octave, scale *= 2.1f, weight *= 0.5f) {
          cloud += weight * value_noise(u * scale + face * 17.0f, v * scale, octave * 101u);
        }
        cloud = std::max(0.0f, cloud - 0.45f) * 2.2f * t;
        red += cloud, green += cloud, blue += cloud * 0.95f;
      } else {
        const float t = std::min(1.0f, -up * 4);
        red = 0.25f - 0.1f * t, green = 0.22f - 0.05f * t, blue = 0.18f - 0.08f * t;
      }
      if (face == 4) {  // a sun: light far brighter than white
        const float dx = u - 0.62f, dy = v - 0.3f;
        red += 40.0f * std::exp(-(dx * dx + dy * dy) * 4000.0f);
        green += 36.0f * std::exp(-(dx * dx + dy * dy) * 4000.0f);
        blue += 30.0f * std::exp(-(dx * dx + dy * dy) * 4000.0f);
      }
      // Render noise of a few thousandths, as multi-sampled shading leaves.
      const float n = (hash01(face * 0x1000193u + r * 0x01000193u + c * 0x2545F491u) - 0.5f) * 0.006f;
      pixels[std::size_t{r} * side + c] = {red * (1 + n), green * (1 + n), blue * (1 + n)};
    }
  }
  return pixels;
}

// ---- measuring ----

long read_status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long value = 0;
  while (status >> name) {
    if (name == field) {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Run {
  double seconds = 0;
  double cpu = 0;
  std::size_t output = 0;
  double peak_mb = 0;  // resident memory above what was resident before the call
};

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs the encoder in a forked child, so that each one's peak memory (and the malloc arenas its
// threads make) is its own; the child shares the parent's pixels and reports back through a pipe.
// The peak is the larger of the kernel's high-water mark and a 1 ms sampler of the resident size,
// taken while the output is still alive.
Run measure(const std::function<Bytes()>& encode) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    malloc_trim(0);  // free heap pages of the parent would otherwise be reused unseen
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the high-water mark
    const long before = resident_kb();
    std::atomic<long> sampled{before};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
      while (!done) {
        sampled = std::max(sampled.load(), resident_kb());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const double cpu_before = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    Run run;
    const Bytes output = encode();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = cpu_seconds() - cpu_before;
    run.output = output.size();
    done = true;
    sampler.join();
    const long peak = std::max({sampled.load(), read_status_kb("VmHWM:"), resident_kb()});
    run.peak_mb = (peak - before) / 1024.0;
    const bool sent = write(fds[1], &run, sizeof run) == sizeof run;
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  Run run;
  const bool received = read(fds[0], &run, sizeof run) == sizeof run;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!received) {
    std::fprintf(stderr, "an encoder run failed\n");
    std::exit(1);
  }
  return run;
}

// ---- the references ----

#ifdef CAELUMIX_HAVE_LIBPNG
Bytes libpng_encode(std::uint32_t width, std::uint32_t height, int channels, const Bytes& pixels) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < height; ++y) {
    png_write_row(png, pixels.data() + std::size_t{y} * width * channels);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}
#endif

#ifdef CAELUMIX_HAVE_OPENEXR
class MemoryStream : public Imf::OStream {
 public:
  MemoryStream() : Imf::OStream("memory") {}
  void write(const char c[], int n) override {
    if (at_ + n > bytes_.size()) bytes_.resize(at_ + n);
    std::copy(c, c + n, bytes_.begin() + at_);
    at_ += n;
  }
  uint64_t tellp() override { return at_; }
  void seekp(uint64_t position) override { at_ = position; }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
  std::size_t at_ = 0;
};

Bytes openexr_encode(std::uint32_t width, std::uint32_t height, const std::vector<std::uint16_t>& halves) {
  Imf::Header header(static_cast<int>(width), static_cast<int>(height));
  header.compression() = Imf::ZIP_COMPRESSION;
  Imf::FrameBuffer frame;
  const char* names[3] = {"R", "G", "B"};
  for (int c = 0; c < 3; ++c) {
    header.channels().insert(names[c], Imf::Channel(Imf::HALF));
    frame.insert(names[c], Imf::Slice(Imf::HALF, const_cast<char*>(reinterpret_cast<const char*>(halves.data() + c)),
                                      6, std::size_t{width} * 6));
  }
  MemoryStream stream;
  {
    Imf::OutputFile file(stream, header);
    file.setFrameBuffer(frame);
    file.writePixels(static_cast<int>(height));
  }
  return stream.take();
}
#endif

#ifdef CAELUMIX_HAVE_STB_WRITE
Bytes stb_hdr_encode(std::uint32_t width, std::uint32_t height, const std::vector<float>& rgb) {
  Bytes out;
  stbi_write_hdr_to_func(
      [](void* context, void* data, int length) {
        auto* bytes = static_cast<Bytes*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
      },
      &out, static_cast<int>(width), static_cast<int>(height), 3, rgb.data());
  return out;
}
#endif

void print_row(const char* format, const char* writer, const Run& run, std::size_t input,
               const std::optional<Run>& reference) {
  std::printf("  %-12s %-22s %8.3f %8.3f %8.1f %10.2f %9.1f", format, writer, run.seconds, run.cpu,
              input / 1e6 / run.seconds, run.output / 1e6, run.peak_mb);
  if (reference) {
    std::printf("   %5.2fx %5.2fx", run.seconds / reference->seconds,
                double(run.output) / double(reference->output));
  }
  std::printf("\n");
}

void save(const std::string& folder, const std::string& name, const Bytes& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void bench_side(std::uint32_t side, bool references, const std::string& folder) {
  const std::uint32_t width = 6 * side, height = side;
  std::printf("\nstrip %u x %u (face %u), %u threads available\n", width, height, side,
              std::thread::hardware_concurrency());
  Strip rgb = make_strip(side, ExportFormat::png_rgb, true);
  Strip rgbm = make_strip(side, ExportFormat::png_rgbm, false);
  Strip half = make_strip(side, ExportFormat::openexr_half, false);
  // Wall and CPU time of put_face, six faces a form, as the export job spends them in its frames.
  struct PutTime {
    const char* form;
    Strip* strip;
    double seconds = 0;
    double cpu = 0;
  };
  PutTime put_times[] = {{"png_rgb (dither)", &rgb}, {"png_rgbm", &rgbm}, {"half", &half}};
  for (std::uint32_t face = 0; face < 6; ++face) {
    const FacePixels pixels = sky_face(face, side);
    for (PutTime& form : put_times) {
      const double cpu_before = cpu_seconds();
      const auto start = std::chrono::steady_clock::now();
      put_face(*form.strip, face, pixels);
      form.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      form.cpu += cpu_seconds() - cpu_before;
    }
  }
  std::printf("  %-29s %9s %9s\n", "put_face, six faces", "wall ms", "cpu ms");
  for (const PutTime& form : put_times) {
    std::printf("  %-29s %9.3f %9.3f\n", form.form, form.seconds * 1e3, form.cpu * 1e3);
  }
  const auto& rgb_bytes = std::get<Bytes>(rgb.pixels);
  const auto& rgbm_bytes = std::get<Bytes>(rgbm.pixels);
  const auto& halves = std::get<std::vector<std::uint16_t>>(half.pixels);

  if (!folder.empty()) {
    const std::string stem = "strip-" + std::to_string(side);
    save(folder, stem + ".png", encode_png(width, height, 3, rgb_bytes));
    save(folder, stem + "-rgbm.png", encode_png(width, height, 4, rgbm_bytes));
    save(folder, stem + ".hdr", write_hdr(width, height, halves));
    save(folder, stem + ".exr", write_exr(width, height, halves));
  }
  std::printf("  %-12s %-22s %8s %8s %8s %10s %9s   %s\n", "format", "writer", "wall s", "cpu s",
              "in MB/s", "out MB", "peak MB", "time and size against the reference");

  auto ours_and_reference = [&](const char* format, std::size_t input, const std::function<Bytes()>& ours,
                                const char* reference_name, const std::function<Bytes()>& reference) {
    std::optional<Run> theirs;
    if (reference && references) theirs = measure(reference);
    print_row(format, "caelumix", measure(ours), input, theirs);
    if (theirs) print_row(format, reference_name, *theirs, input, std::nullopt);
  };

  std::function<Bytes()> no_reference;
  std::function<Bytes()> libpng_rgb = no_reference, libpng_rgba = no_reference;
  std::function<Bytes()> openexr = no_reference, stb_hdr = no_reference;
#ifdef CAELUMIX_HAVE_LIBPNG
  libpng_rgb = [&] { return libpng_encode(width, height, 3, rgb_bytes); };
  libpng_rgba = [&] { return libpng_encode(width, height, 4, rgbm_bytes); };
#endif
#ifdef CAELUMIX_HAVE_OPENEXR
  Imf::setGlobalThreadCount(0);  // the library's single-threaded figure
  openexr = [&] { return openexr_encode(width, height, halves); };
#endif
#ifdef CAELUMIX_HAVE_STB_WRITE
  std::vector<float> floats(halves.size());
  for (std::size_t i = 0; i < halves.size(); ++i) floats[i] = f32_from_half(halves[i]);
  stb_hdr = [&] { return stb_hdr_encode(width, height, floats); };
#endif

  // The same filtered rows compressed by libdeflate in one call from one buffer: the other
  // compressor we could have chosen (one thread, and the filtered image held whole).
  auto one_call = [&](std::uint32_t channels, const Bytes& pixels) {
    const std::size_t row = std::size_t{width} * channels;
    Bytes filtered;
    filtered.reserve((row + 1) * height);
    PngRowFilter filter(row, channels);
    for (std::uint32_t y = 0; y < height; ++y) {
      const auto above = y ? std::span(pixels).subspan((y - 1) * row, row) : std::span<const std::uint8_t>();
      filter.filter(above, std::span(pixels).subspan(y * row, row), filtered);
    }
    ZlibCompressor compressor;
    return compressor.compress(filtered);
  };
  print_row("png_rgb", "filter+libdeflate 1 call", measure([&] { return one_call(3, rgb_bytes); }),
            rgb_bytes.size(), std::nullopt);
  print_row("png_rgbm", "filter+libdeflate 1 call", measure([&] { return one_call(4, rgbm_bytes); }),
            rgbm_bytes.size(), std::nullopt);
  ours_and_reference("png_rgb", rgb_bytes.size(), [&] { return encode_png(width, height, 3, rgb_bytes); },
                     "libpng level 6", libpng_rgb);
  ours_and_reference("png_rgbm", rgbm_bytes.size(),
                     [&] { return encode_png(width, height, 4, rgbm_bytes); }, "libpng level 6",
                     libpng_rgba);
  ours_and_reference("radiance_hdr", halves.size() * 2, [&] { return write_hdr(width, height, halves); },
                     "stb_image_write", stb_hdr);
  ours_and_reference("openexr_half", halves.size() * 2, [&] { return write_exr(width, height, halves); },
                     "OpenEXR 1 thread", openexr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::uint32_t> sides;
  bool references = true;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--ours") {
      references = false;
    } else if (std::string(argv[i]) == "--write" && i + 1 < argc) {
      folder = argv[++i];
    } else {
      sides.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
    }
  }
  if (sides.empty()) sides = {1024, 4096};
  std::printf("in MB/s: the strip's buffer in megabytes a second; peak MB: resident memory added during\n"
              "the call (the input is already resident); ratios: ours / the reference's.\n");
  for (std::uint32_t side : sides) bench_side(side, references, folder);
  return 0;
}
