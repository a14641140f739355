// The zvvideo program on whole files as they stream: a long clip within a fixed address
// space, a truncated .y4m, .avi or .mp4 written up to its last whole frame and reported,
// recordings joined end to end, damaged inside or that lost transport packets decoded on
// with the damage named (a file cut inside its last frame still ends early), a
// .y4m output labelled with the rate, pixel aspect and interlacing of what it holds, a bad
// OUTPUT refused before any frame is read, and the totals line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include "tools/std_regex.h"
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/video/encoded_clip.h"
#include "tests/tools/video/pan_crops.h"
#include "imageio/host_image.h"
#include "tools/video/video_sequences.h"
#include "tools/video/y4m_file.h"

namespace {

using zvvideo::RgbFrame;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

const std::string kChelsea = std::string(ZV_TEST_DATA_DIR) + "/chelsea.png";

zvtest::CapturedRun runVideo(const std::string& folder, const std::vector<std::string>& args,
                             const std::vector<std::string>& env = {}, long long addressSpace = 0) {
  std::vector<std::string> argv{ZVVIDEO};
  argv.insert(argv.end(), args.begin(), args.end());
  return zvtest::runCapturing(argv, folder, 120000, env, addressSpace);
}

// The first line of a file.
std::string headerOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return line;
}

// A small photograph with detail everywhere, written as PNG.
std::string writeSmallPhoto(const std::string& folder) {
  zvhost::HostImage image;
  image.allocate(128, 128, 1);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      for (int c = 0; c < 3; ++c) image.setSample(x, y, c, (x * 7 + y * 3 + c * 50) % 256);
  const std::string path = folder + "/small.png";
  std::string error;
  EXPECT_TRUE(zvhost::writeImage(path, image, &error)) << error;
  return path;
}

struct LongClipRow {
  std::string name;
  std::string mode;
  int frames;   // of the still pan (96 x 96)
  int outputs;  // frames written
};

class ZvvideoLongClip : public ::testing::TestWithParam<LongClipRow> {};

// A still pan of thousands of frames: holding them (6 bytes a sample, the input, its
// truth and the output) needs far more than the limit; streaming needs a handful.
TEST_P(ZvvideoLongClip, RunsWithinAFixedAddressSpace) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves its shadow memory beyond any such limit";
  const LongClipRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::string photo = writeSmallPhoto(folder.path);
  const std::string out = folder.path + "/long.y4m";
  const long long limit = 320LL << 20;  // the program itself maps about 210 MB
  const auto run = runVideo(folder.path, {row.mode, "-q", "--frames", std::to_string(row.frames), "pan:" + photo + ":0,0", out},
                            {"OMP_NUM_THREADS=1", "MALLOC_ARENA_MAX=1"}, limit);
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::uintmax_t frameBytes = 6 + 3 * 96 * 96;
  EXPECT_EQ(headerOf(out).size() + 1 + row.outputs * frameBytes, std::filesystem::file_size(out));
}

INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoLongClip,
                         ::testing::Values(LongClipRow{"convert", "convert", 3000, 3000},
                                           LongClipRow{"deinterlace", "di", 1000, 1000}),
                         zvtest::ParamName());

// On eight threads a stream's memory stops growing within a few hundred frames: three times
// the frames fit the same address space (where the run kept finished frames and its threads'
// arenas grew, 1000 frames took 720-756 MB of it) and peak in about the same resident
// memory. What the threads' scheduling moves is a step of up to 40 % at some point of a run
// (85-91 MB, then 118-127 MB from 2000 to 3000 frames alike on a quiet machine), so the
// resident bound only tells growth with the clip's length (a pan of 384 x 384 frames; kept
// to the whole clip, the frames alone would need gigabytes).
TEST(ZvvideoLongClip, MemoryFlatInClipLengthOnEightThreads) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves its shadow memory beyond any such limit";
  zvtest::TempFolder folder("zvvideo");
  const std::string pan = "pan:" + std::string(ZV_TEST_DATA_DIR) + "/astronaut.png:0,0";
  const long long limit = 512LL << 20;
  long peak[2] = {0, 0};
  const int frames[2] = {300, 1000};
  for (int i = 0; i < 2; ++i) {
    const std::string out = folder.path + "/long.y4m";
    const auto run = runVideo(folder.path, {"di", "-q", "--frames", std::to_string(frames[i]), pan, out},
                              {"OMP_NUM_THREADS=8", "OMP_WAIT_POLICY=passive"}, limit);
    ASSERT_EQ(0, run.exitCode) << frames[i] << " frames: " << run.err;
    const std::uintmax_t frameBytes = 6 + 3 * 384 * 384;
    EXPECT_EQ(headerOf(out).size() + 1 + frames[i] * frameBytes, std::filesystem::file_size(out));
    std::filesystem::remove(out);
    peak[i] = run.peakRssKb;
  }
  ASSERT_GT(peak[0], 0);
  EXPECT_LE(peak[1], peak[0] + peak[0] * 6 / 10) << peak[0] << " KB at " << frames[0] << " frames";
}

struct TruncatedRow {
  std::string name;
  std::string file;  // clip.y4m, clip.avi, clip.mp4
  double kept;       // share of the file left
  int exitCode;
};

class ZvvideoTruncated : public ::testing::TestWithParam<TruncatedRow> {};

// Thirty frames cut short: every frame before the cut is written, standard error says
// where and why the input ended, and the run exits 2; the whole file gives all thirty.
TEST_P(ZvvideoTruncated, WritesWhatDecodesAndSaysWhere) {
  const TruncatedRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  std::string error;
  const std::vector<RgbFrame> frames = zvvideo_test::panCrops(kChelsea, 30, 2, 1, 100, 80, 64, 48);
  ASSERT_EQ(30u, frames.size());
  const std::string clip = folder.path + "/" + row.file;
  if (row.file.ends_with(".y4m")) {
    ASSERT_TRUE(zvvideo::writeY4m(clip, frames, &error)) << error;
  } else if (row.file.ends_with(".avi")) {
    ASSERT_TRUE(zvvideo_test::encodeClip(clip, frames, {"avi", AV_CODEC_ID_FFV1}));
  } else {
    ASSERT_TRUE(zvvideo_test::encodeClip(clip, frames, {"mp4", AV_CODEC_ID_MPEG4, AV_FIELD_UNKNOWN, "+faststart"}));
  }
  std::filesystem::resize_file(clip, std::uintmax_t(double(std::filesystem::file_size(clip)) * row.kept));
  const std::string out = folder.path + "/out.y4m";
  const auto run = runVideo(folder.path, {"convert", clip, out});
  EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
  std::vector<RgbFrame> back;
  ASSERT_TRUE(zvvideo::readY4m(out, 8, 0, &back, &error)) << error;
  if (row.exitCode == 0) {
    EXPECT_EQ(30u, back.size());
    EXPECT_EQ(std::string::npos, run.err.find("ends early")) << run.err;
    return;
  }
  EXPECT_GE(back.size(), 5u);
  EXPECT_LT(back.size(), 30u);
  EXPECT_NE(std::string::npos, run.err.find("ends early")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("the " + std::to_string(back.size()) + " frames before were written")) << run.err;
  // The frames written are the clip's first ones.
  for (std::size_t k = 0; k < back.size(); ++k) EXPECT_GT(zvvideo::lumaPsnr(back[k], frames[k], 4), 30.0) << k;
}

INSTANTIATE_TEST_SUITE_P(Files, ZvvideoTruncated,
                         ::testing::Values(TruncatedRow{"y4m_cut", "clip.y4m", 0.55, 2},
                                           TruncatedRow{"avi_cut", "clip.avi", 0.55, 2},
                                           TruncatedRow{"mp4_cut", "clip.mp4", 0.55, 2},
                                           TruncatedRow{"y4m_whole", "clip.y4m", 1.0, 0},
                                           TruncatedRow{"avi_whole", "clip.avi", 1.0, 0},
                                           TruncatedRow{"mp4_whole", "clip.mp4", 1.0, 0}),
                         zvtest::ParamName());

enum class Damage {
  Joined,   // two recordings joined end to end
  Cut,      // the two joined, then cut short inside a transport packet
  CutInLastPicture,  // the two joined, then cut short inside a packet of the last picture
  Garbled,  // one recording of twelve frames, some bytes in the middle overwritten
  // One recording of a transport stream that lost packets on the way, as a weak broadcast
  // recording comes, and one inside its last picture too (the file does not end there):
  Lost,           // one packet in 40
  LostPictures,   // the first packet (its header, the picture's start) of every fourth picture
  LostBurst,      // eight packets together in every 200
  LostLastPackets,  // only the file's last three packets: it ends on a whole packet
  // A transport stream whose seventh picture the decoder refuses (a slice below the picture
  // in its data, as data spliced by a lost packet may read): the frames after it decode.
  RefusedPicture,
  // A transport stream that lost three packets of its first picture, its header kept: the
  // frames predicted from it are damaged too, up to the next key frame.
  LostInFirstPicture,
  // One recording whose video is whole, cut 100 bytes before its end inside a packet of
  // another stream: its audio, a table the stream repeats (one after its last packet), or
  // the padding packets its muxer ends on.
  CutInAudio,
  CutInTable,
  CutInPadding,
  // The same recording cut inside an audio packet sent among the packets of a picture in
  // its second half, as a broadcast multiplex interleaves them: the file ends inside it.
  CutInAudioInsidePicture,
  // One recording with 400 bytes overwritten in its middle, where its container can be read
  // no further: the demuxer stops there, long before the file's end.
  Stopped,
};

struct DamagedRow {
  std::string name;
  std::string file;  // its extension
  zvvideo_test::ClipFormat form;
  Damage damage;
  int exitCode;
};

class ZvvideoDamaged : public ::testing::TestWithParam<DamagedRow> {};

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The frames of a clip as zvvideo decodes them alone (a test failure unless all are whole).
std::vector<RgbFrame> decodedAlone(const std::string& folder, const std::string& clip) {
  const std::string out = clip + ".y4m";
  const auto run = runVideo(folder, {"convert", clip, out});
  EXPECT_EQ(0, run.exitCode) << run.err;
  std::vector<RgbFrame> back;
  std::string error;
  EXPECT_TRUE(zvvideo::readY4m(out, 8, 0, &back, &error)) << error;
  return back;
}

// A transport stream (packets of `unit` bytes) as far as the tests need it: its packets'
// streams, its video and audio packets, and those that begin a picture (the start flag and a
// video stream's header).
struct TransportPackets {
  std::size_t count = 0;
  std::vector<int> pid;
  std::vector<bool> video, audio;
  std::vector<std::size_t> pictures;
};

TransportPackets transportPackets(const std::string& ts, int unit) {
  TransportPackets out;
  const std::size_t sync = unit == 192 ? 4 : 0;
  out.count = ts.size() / std::size_t(unit);
  const auto byte = [&](std::size_t k, std::size_t i) { return static_cast<unsigned char>(ts[k * std::size_t(unit) + sync + i]); };
  int video = -1, audio = -1;
  for (std::size_t k = 0; k < out.count; ++k) {
    out.pid.push_back(((byte(k, 1) & 0x1f) << 8) | byte(k, 2));
    const std::size_t payload = 4 + ((byte(k, 3) & 0x20) ? 1 + byte(k, 4) : 0);
    if (!(byte(k, 1) & 0x40) || payload + 4 > 188 || byte(k, payload) != 0 || byte(k, payload + 1) != 0 ||
        byte(k, payload + 2) != 1)
      continue;
    if ((byte(k, payload + 3) & 0xf0) == 0xe0) {
      video = out.pid[k];
      out.pictures.push_back(k);
    } else if ((byte(k, payload + 3) & 0xe0) == 0xc0) {
      audio = out.pid[k];
    }
  }
  for (std::size_t k = 0; k < out.count; ++k) {
    out.video.push_back(out.pid[k] == video);
    out.audio.push_back(out.pid[k] == audio);
  }
  return out;
}

// The video packets of the stream's last picture.
std::vector<std::size_t> lastPicture(const TransportPackets& ts) {
  std::vector<std::size_t> packets;
  for (std::size_t k = ts.pictures.empty() ? ts.count : ts.pictures.back(); k < ts.count; ++k)
    if (ts.video[k]) packets.push_back(k);
  EXPECT_GE(packets.size(), 3u) << "the last picture is too small to lose a packet inside";
  return packets;
}

// The transport stream `ts` (packets of `unit` bytes) as `damage` damages it.
std::string damagedInTransport(const std::string& ts, int unit, Damage damage) {
  const TransportPackets packets = transportPackets(ts, unit);
  const std::size_t count = packets.count;
  std::vector<bool> lost(count, false);
  for (std::size_t k = 0; k < count; ++k) {
    if (damage == Damage::Lost) lost[k] = k % 40 == 39;
    if (damage == Damage::LostBurst) lost[k] = k % 200 >= 100 && k % 200 < 108;
    if (damage == Damage::LostLastPackets) lost[k] = k + 3 >= count;
  }
  if (damage == Damage::RefusedPicture) {
    std::string refused = ts;
    const std::size_t picture = packets.pictures.size() > 7 ? packets.pictures[6] : 0;
    std::size_t next = picture + 1;  // the picture's next video packet: its data alone
    while (next < count && !packets.video[next]) ++next;
    EXPECT_TRUE(picture > 0 && next < count && (packets.pictures.size() < 8 || next < packets.pictures[7]));
    if (next < count) {
      const std::size_t at = next * std::size_t(unit) + (unit == 192 ? 4 : 0);
      const std::size_t payload = 4 + ((static_cast<unsigned char>(ts[at + 3]) & 0x20) ? 1 + static_cast<unsigned char>(ts[at + 4]) : 0);
      refused.replace(at + payload + 20, 4, "\0\0\1\xaf", 4);
    }
    return refused;
  }
  if (damage == Damage::LostPictures)
    for (std::size_t i = 2; i < packets.pictures.size(); i += 4) lost[packets.pictures[i]] = true;
  if (damage == Damage::LostInFirstPicture) {
    std::vector<std::size_t> first;  // the video packets of the first picture
    for (std::size_t k = packets.pictures.empty() ? count : packets.pictures[0];
         k < (packets.pictures.size() > 1 ? packets.pictures[1] : count); ++k)
      if (packets.video[k]) first.push_back(k);
    EXPECT_GE(first.size(), 8u) << "the first picture is too small to lose three packets inside";
    for (std::size_t i = first.size() / 2; i < first.size() / 2 + 3 && i < first.size(); ++i) lost[first[i]] = true;
  }
  if (damage != Damage::LostLastPackets && damage != Damage::LostInFirstPicture)
    if (const std::vector<std::size_t> last = lastPicture(packets); last.size() >= 3) lost[last[last.size() / 2]] = true;
  std::string out;
  for (std::size_t k = 0; k < count; ++k)
    if (!lost[k]) out.append(ts, k * std::size_t(unit), std::size_t(unit));
  return out;
}

// The frames standard error names as decoded from damaged data (the first ones, as it names
// them) and how many in all.
std::pair<std::vector<long long>, std::size_t> namedDamaged(const std::string& err) {
  std::smatch said;
  if (!std::regex_search(err, said, std::regex("frames? ([0-9, and]+?)( and ([0-9]+) more)? (was|were) decoded from damaged data")))
    return {};
  std::vector<long long> named;
  const std::string list = said[1];
  const std::regex number("[0-9]+");
  for (std::sregex_iterator it(list.begin(), list.end(), number), end; it != end; ++it)
    named.push_back(std::stoll(it->str()));
  const std::size_t more = said[3].matched ? std::stoul(said[3]) : 0;
  return {named, named.size() + more};
}

// Recordings of 352 x 288 damaged as they come: two of six frames joined end to end, as
// `cat a b` joins them (the packet at the join is flagged damaged), one with bytes
// overwritten in the middle, or a transport stream of twelve frames that lost packets. The
// decoder decodes on, concealing what it must: every frame is written (joined: each equal to
// decoding the two parts alone; lost: each frame the libraries decode from the file), standard
// error names the frames that came from damaged data, and the run ends with status 0. A file
// cut short inside a frame still ends early, with status 2.
TEST_P(ZvvideoDamaged, DecodesOnAndNamesTheDamagedFrames) {
  const DamagedRow& row = GetParam();
  if (avcodec_find_encoder(row.form.codec) == nullptr) GTEST_SKIP() << "no encoder for " << avcodec_get_name(row.form.codec);
  zvtest::TempFolder folder("zvvideo");
  const std::string astronaut = std::string(ZV_TEST_DATA_DIR) + "/astronaut.png";
  const std::vector<std::vector<RgbFrame>> parts{zvvideo_test::panCrops(astronaut, 6, 4, 2, 20, 30, 352, 288),
                                                 zvvideo_test::panCrops(astronaut, 6, -3, 2, 140, 20, 352, 288)};
  const std::string clip = folder.path + "/damaged" + row.file;
  const int unit = row.file == ".m2ts" ? 192 : 188;
  std::vector<RgbFrame> whole;
  zvvideo_test::DecodedClip direct;  // of a transport stream that lost packets, or a file the demuxer stops in
  zvvideo_test::DecodedClip clean;   // of the transport stream before it lost packets
  const bool cut = row.damage == Damage::Cut || row.damage == Damage::CutInLastPicture;
  const bool insidePicture = row.damage == Damage::CutInAudioInsidePicture;
  const bool cutInOther = row.damage == Damage::CutInAudio || row.damage == Damage::CutInTable ||
                          row.damage == Damage::CutInPadding || insidePicture;
  const bool joined = row.damage == Damage::Joined || cut;
  if (!joined) {
    std::vector<RgbFrame> frames = parts[0];
    frames.insert(frames.end(), parts[1].begin(), parts[1].end());
    ASSERT_TRUE(zvvideo_test::encodeClip(clip, frames, row.form));
  }
  if (row.damage == Damage::Garbled) {
    std::fstream file(clip, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(std::streamoff(std::filesystem::file_size(clip) * 45 / 100));
    file << std::string(64, '\x5a');
  } else if (row.damage == Damage::Stopped) {
    // Across the header of the last cluster of frames (a cluster begins at a key frame): the
    // demuxer finds none after it to go on at.
    std::string bytes = fileBytes(clip);
    const std::size_t cluster = bytes.rfind("\x1f\x43\xb6\x75");
    ASSERT_TRUE(cluster != std::string::npos && cluster > bytes.size() / 2) << "no cluster in the second half";
    bytes.replace(cluster - 200, 400, std::string(400, '\x5a'));
    writeBytes(clip, bytes);
    direct = zvvideo_test::decodeClip(clip);
    ASSERT_LT(direct.frames.size(), 12u) << "the demuxer reads on";
    ASSERT_GE(direct.frames.size(), 6u) << "the demuxer reads too little";
  } else if (cutInOther) {
    whole = decodedAlone(folder.path, clip);
    ASSERT_EQ(12u, whole.size());
    std::string bytes = fileBytes(clip);
    if (row.damage == Damage::CutInTable) {
      const TransportPackets packets = transportPackets(bytes, unit);
      const auto table = std::find(packets.pid.begin(), packets.pid.end(), 0);  // the program association
      ASSERT_NE(table, packets.pid.end());
      bytes.append(bytes, std::size_t(table - packets.pid.begin()) * std::size_t(unit), std::size_t(unit));
    }
    if (insidePicture) {
      // The second video packet of a picture of three or more in the second half.
      const TransportPackets packets = transportPackets(bytes, unit);
      std::size_t second = 0;
      for (std::size_t i = 6; second == 0 && i + 1 < packets.pictures.size(); ++i) {
        std::vector<std::size_t> video;
        for (std::size_t k = packets.pictures[i]; k < packets.pictures[i + 1]; ++k)
          if (packets.video[k]) video.push_back(k);
        if (video.size() >= 3) second = video[1];
      }
      const auto audio = std::find(packets.audio.begin(), packets.audio.end(), true);
      ASSERT_TRUE(second > 0 && audio != packets.audio.end()) << "no picture of three packets";
      const std::string audioPacket = bytes.substr(std::size_t(audio - packets.audio.begin()) * std::size_t(unit), std::size_t(unit));
      bytes.resize((second + 1) * std::size_t(unit));
      bytes += audioPacket;
    }
    const TransportPackets packets = transportPackets(bytes, unit);
    ASSERT_FALSE(packets.video.back()) << "the file ends in a video packet";
    ASSERT_EQ(row.damage == Damage::CutInAudio || insidePicture, bool(packets.audio.back())) << "the file ends in stream " << packets.pid.back();
    ASSERT_EQ(row.damage == Damage::CutInPadding, packets.pid.back() == 0x1fff) << "the file ends in stream " << packets.pid.back();
    bytes.resize(bytes.size() - 100);
    writeBytes(clip, bytes);
  } else if (!joined) {
    clean = zvvideo_test::decodeClip(clip);
    writeBytes(clip, damagedInTransport(fileBytes(clip), unit, row.damage));
    ASSERT_FALSE(HasFailure());
    direct = zvvideo_test::decodeClip(clip);
    ASSERT_GE(direct.frames.size(), 6u) << "the libraries decode too little of the file";
  } else {
    std::ofstream joinedFile(clip, std::ios::binary);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string part = folder.path + "/part" + std::to_string(i) + row.file;
      ASSERT_TRUE(zvvideo_test::encodeClip(part, parts[i], row.form));
      joinedFile << fileBytes(part);
      const std::vector<RgbFrame> alone = decodedAlone(folder.path, part);
      ASSERT_EQ(6u, alone.size());
      whole.insert(whole.end(), alone.begin(), alone.end());
    }
  }
  if (cut) {
    // Inside a packet, as a file cut anywhere ends (one ending on a whole packet may have
    // lost its last packets on the way).
    const std::uintmax_t size = std::filesystem::file_size(clip);
    std::uintmax_t packet = size * 7 / 10 / std::uintmax_t(unit);
    if (row.damage == Damage::CutInLastPicture) {
      const std::vector<std::size_t> last = lastPicture(transportPackets(fileBytes(clip), unit));
      ASSERT_FALSE(last.empty());
      packet = last[last.size() / 2];
    }
    std::filesystem::resize_file(clip, packet * std::uintmax_t(unit) + 100);
  }
  const std::string out = folder.path + "/out.y4m";
  const auto run = runVideo(folder.path, {"convert", clip, out});
  EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
  std::vector<RgbFrame> back;
  std::string error;
  ASSERT_TRUE(zvvideo::readY4m(out, 8, 0, &back, &error)) << error;
  // Quiet, the run says its own lines on the damage and nothing else (not the decoding
  // libraries' lines, several a damaged frame).
  const auto quiet = runVideo(folder.path, {"convert", "-q", clip, folder.path + "/quiet.y4m"});
  EXPECT_EQ(run.exitCode, quiet.exitCode) << quiet.err;
  std::string ownLines;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("zvvideo: ") && line.find(" frames in, ") == std::string::npos) ownLines += line + "\n";
  EXPECT_EQ(ownLines, quiet.err);
  if (cut || insidePicture) {
    EXPECT_NE(std::string::npos, run.err.find("ends early")) << run.err;
    EXPECT_TRUE(std::regex_search(run.err, std::regex("the file ends inside the data of frame [0-9]+"))) << run.err;
    EXPECT_LT(back.size(), 12u);
    EXPECT_GE(back.size(), 6u);
    // The frames written are the first ones as the parts, or the file uncut, decode alone.
    for (std::size_t k = 0; k < back.size(); ++k) EXPECT_EQ(whole[k].samples, back[k].samples) << "frame " << k + 1;
    return;
  }
  if (row.damage == Damage::Stopped) {
    // Said in the program's words: where the container stopped and how many of the file's
    // frames were read, every whole frame before written.
    std::smatch said;
    ASSERT_TRUE(std::regex_search(run.err, said,
                                  std::regex("ends early: .*the container could not be read past byte [0-9]+ of [0-9]+ "
                                             "\\(([0-9]+) of the file's 12 frames.*; the ([0-9]+) frames before were written")))
        << run.err;
    EXPECT_EQ(std::to_string(back.size()), said[2].str()) << run.err;
    EXPECT_LE(back.size(), direct.frames.size());
    EXPECT_GE(back.size() + 1, direct.frames.size());
    for (std::size_t k = 0; k < back.size(); ++k)
      EXPECT_GT(zvvideo::lumaPsnr(back[k], direct.frames[k], 0), 40.0) << "frame " << k + 1;
    return;
  }
  EXPECT_EQ(std::string::npos, run.err.find("ends early")) << run.err;
  const auto [named, namedCount] = namedDamaged(run.err);
  if (cutInOther) {
    // The video is whole: every frame, as the file decodes uncut, none named.
    EXPECT_EQ(0u, namedCount) << run.err;
    ASSERT_EQ(12u, back.size()) << run.err;
    for (std::size_t k = 0; k < whole.size(); ++k) EXPECT_EQ(whole[k].samples, back[k].samples) << "frame " << k + 1;
    return;
  }
  if (joined || row.damage == Damage::Garbled) {
    EXPECT_GT(namedCount, 0u) << run.err;
    ASSERT_EQ(12u, back.size()) << run.err;
    for (std::size_t k = 0; k < whole.size(); ++k) EXPECT_EQ(whole[k].samples, back[k].samples) << "frame " << k + 1;
    return;
  }
  // Every frame the libraries decode from the file, in their order; each the decoder says
  // it concealed damage in is named, and those it refused are counted.
  ASSERT_EQ(direct.frames.size(), back.size()) << run.err;
  for (std::size_t k = 0; k < back.size(); ++k)
    EXPECT_GT(zvvideo::lumaPsnr(back[k], direct.frames[k], 0), 40.0) << "frame " << k + 1;
  EXPECT_GT(namedCount + std::size_t(direct.refused), 0u) << run.err;
  if (direct.refused > 0) {
    const std::string count = std::to_string(direct.refused) + (direct.refused == 1 ? " frame" : " frames");
    EXPECT_NE(std::string::npos, run.err.find(": " + count + " of damaged data could not be decoded")) << run.err;
  }
  const std::vector<long long>& concealed = direct.concealed;
  EXPECT_GE(namedCount, concealed.size()) << run.err;
  for (const long long frame : concealed) {
    if (!named.empty() && frame > named.back()) break;  // past the frames named one by one
    EXPECT_NE(std::find(named.begin(), named.end(), frame), named.end()) << "frame " << frame << " not named: " << run.err;
  }
  if (row.damage != Damage::LostInFirstPicture) return;
  // The frames that differ from the undamaged stream's, as the libraries decode both (the
  // first ones, where the decoder may leave some out), are those from the damaged picture
  // up to the next key frame: each is named, and none a key-frame interval (5 frames) past.
  ASSERT_LE(direct.frames.size(), clean.frames.size());
  const std::size_t offset = clean.frames.size() - direct.frames.size();
  long long lastDiffering = 0;
  for (std::size_t k = 0; k < direct.frames.size(); ++k) {
    if (direct.frames[k].samples == clean.frames[k + offset].samples) continue;
    const long long frame = static_cast<long long>(k + 1);
    lastDiffering = frame;
    EXPECT_NE(std::find(named.begin(), named.end(), frame), named.end())
        << "frame " << frame << " (" << zvvideo::lumaPsnr(direct.frames[k], clean.frames[k + offset], 0)
        << " dB against the undamaged one) not named: " << run.err;
  }
  EXPECT_GT(lastDiffering, 0);
  for (const long long frame : named) EXPECT_LE(frame, lastDiffering + 5) << run.err;
}

const zvvideo_test::ClipFormat kTsMpeg2{.container = "mpegts", .codec = AV_CODEC_ID_MPEG2VIDEO};
const zvvideo_test::ClipFormat kTsH264{.container = "mpegts", .codec = AV_CODEC_ID_H264};
const zvvideo_test::ClipFormat kTsMpeg2Mp2{.container = "mpegts", .codec = AV_CODEC_ID_MPEG2VIDEO, .audioCodec = AV_CODEC_ID_MP2};
const zvvideo_test::ClipFormat kTsH264Aac{.container = "mpegts", .codec = AV_CODEC_ID_H264, .audioCodec = AV_CODEC_ID_AAC};
const zvvideo_test::ClipFormat kTsH264NoBFrames{.container = "mpegts", .codec = AV_CODEC_ID_H264, .maxBFrames = 0};
const zvvideo_test::ClipFormat kTsHevc{.container = "mpegts", .codec = AV_CODEC_ID_HEVC, .encoderOption = "x265-params",
                                      .encoderValue = "log-level=error"};

INSTANTIATE_TEST_SUITE_P(
    Streams, ZvvideoDamaged,
    ::testing::Values(
        DamagedRow{"mpegts_mpeg2_joined", ".ts", kTsMpeg2, Damage::Joined, 0},
        DamagedRow{"mpegts_h264_joined", ".ts", kTsH264, Damage::Joined, 0},
        DamagedRow{"mpegts_mpeg2_cut", ".ts", kTsMpeg2, Damage::Cut, 2},
        DamagedRow{"mpegts_h264_cut", ".ts", kTsH264, Damage::Cut, 2},
        DamagedRow{"mpegts_mpeg2_bframes_cut_in_last_picture", ".ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_MPEG2VIDEO, .maxBFrames = 2}, Damage::CutInLastPicture, 2},
        DamagedRow{"m2ts_mpeg2_bframes_cut_in_last_picture", ".m2ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_MPEG2VIDEO, .maxBFrames = 2,
                    .muxerOption = "mpegts_m2ts_mode", .muxerValue = "1"},
                   Damage::CutInLastPicture, 2},
        DamagedRow{"mpegts_mpeg2_garbled", ".ts", kTsMpeg2, Damage::Garbled, 0},
        DamagedRow{"matroska_mpeg2_garbled", ".mkv", {.container = "matroska", .codec = AV_CODEC_ID_MPEG2VIDEO},
                   Damage::Garbled, 0},
        DamagedRow{"avi_mpeg2_garbled", ".avi", {.container = "avi", .codec = AV_CODEC_ID_MPEG2VIDEO}, Damage::Garbled, 0},
        DamagedRow{"matroska_h264_garbled", ".mkv", {.container = "matroska", .codec = AV_CODEC_ID_H264},
                   Damage::Garbled, 0},
        DamagedRow{"mpegts_mpeg2_lost", ".ts", kTsMpeg2, Damage::Lost, 0},
        DamagedRow{"mpegts_h264_lost", ".ts", kTsH264, Damage::Lost, 0},
        DamagedRow{"mpegts_mpeg2_422_lost", ".ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_MPEG2VIDEO, .pixelFormat = AV_PIX_FMT_YUV422P},
                   Damage::Lost, 0},
        DamagedRow{"mpegts_mpeg2_interlaced_lost", ".ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_MPEG2VIDEO, .fieldOrder = AV_FIELD_TT, .interlacedCoding = true,
                    .maxBFrames = 2},
                   Damage::Lost, 0},
        DamagedRow{"m2ts_h264_lost", ".m2ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_H264, .muxerOption = "mpegts_m2ts_mode", .muxerValue = "1"},
                   Damage::Lost, 0},
        DamagedRow{"mpegts_mpeg2_lost_pictures", ".ts", kTsMpeg2, Damage::LostPictures, 0},
        DamagedRow{"mpegts_h264_lost_pictures", ".ts", kTsH264, Damage::LostPictures, 0},
        DamagedRow{"mpegts_mpeg2_lost_burst", ".ts", kTsMpeg2, Damage::LostBurst, 0},
        DamagedRow{"mpegts_h264_lost_burst", ".ts", kTsH264, Damage::LostBurst, 0},
        DamagedRow{"mpegts_mpeg2_lost_last_packets", ".ts", kTsMpeg2, Damage::LostLastPackets, 0},
        DamagedRow{"mpegts_mpeg2_refused_picture", ".ts", kTsMpeg2, Damage::RefusedPicture, 0},
        DamagedRow{"mpegts_h264_lost_last_packets", ".ts", kTsH264, Damage::LostLastPackets, 0},
        DamagedRow{"mpegts_mpeg2_lost_in_first_picture", ".ts", kTsMpeg2, Damage::LostInFirstPicture, 0},
        DamagedRow{"mpegts_mpeg2_bframes_lost_in_first_picture", ".ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_MPEG2VIDEO, .maxBFrames = 2}, Damage::LostInFirstPicture, 0},
        DamagedRow{"mpegts_h264_lost_in_first_picture", ".ts", kTsH264, Damage::LostInFirstPicture, 0},
        DamagedRow{"mpegts_h264_no_bframes_lost_in_first_picture", ".ts", kTsH264NoBFrames, Damage::LostInFirstPicture, 0},
        DamagedRow{"mpegts_hevc_lost_in_first_picture", ".ts", kTsHevc, Damage::LostInFirstPicture, 0},
        DamagedRow{"m2ts_hevc_lost_in_first_picture", ".m2ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_HEVC, .encoderOption = "x265-params",
                    .encoderValue = "log-level=error", .muxerOption = "mpegts_m2ts_mode", .muxerValue = "1"},
                   Damage::LostInFirstPicture, 0},
        DamagedRow{"mpegts_mpeg2_mp2_cut_in_audio", ".ts", kTsMpeg2Mp2, Damage::CutInAudio, 0},
        DamagedRow{"mpegts_h264_aac_cut_in_audio", ".ts", kTsH264Aac, Damage::CutInAudio, 0},
        DamagedRow{"m2ts_h264_aac_cut_in_padding", ".m2ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_H264, .muxerOption = "mpegts_m2ts_mode", .muxerValue = "1",
                    .audioCodec = AV_CODEC_ID_AAC},
                   Damage::CutInPadding, 0},
        DamagedRow{"m2ts_mpeg2_mp2_cut_in_table", ".m2ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_MPEG2VIDEO, .muxerOption = "mpegts_m2ts_mode", .muxerValue = "1",
                    .audioCodec = AV_CODEC_ID_MP2},
                   Damage::CutInTable, 0},
        DamagedRow{"mpegts_mpeg2_cut_in_table", ".ts", kTsMpeg2, Damage::CutInTable, 0},
        DamagedRow{"mpegts_h264_aac_cut_in_table", ".ts", kTsH264Aac, Damage::CutInTable, 0},
        DamagedRow{"mpegts_mpeg2_mp2_cut_in_audio_inside_picture", ".ts", kTsMpeg2Mp2, Damage::CutInAudioInsidePicture, 2},
        DamagedRow{"mpegts_h264_aac_cut_in_audio_inside_picture", ".ts", kTsH264Aac, Damage::CutInAudioInsidePicture, 2},
        DamagedRow{"mpegts_hevc_aac_cut_in_audio_inside_picture", ".ts",
                   {.container = "mpegts", .codec = AV_CODEC_ID_HEVC, .encoderOption = "x265-params",
                    .encoderValue = "log-level=error", .audioCodec = AV_CODEC_ID_AAC},
                   Damage::CutInAudioInsidePicture, 2},
        DamagedRow{"mpegts_mpeg2_mp2_cut_in_last_picture", ".ts", kTsMpeg2Mp2, Damage::CutInLastPicture, 2},
        DamagedRow{"mpegts_h264_aac_cut_in_last_picture", ".ts", kTsH264Aac, Damage::CutInLastPicture, 2},
        DamagedRow{"matroska_h264_stopped", ".mkv", {.container = "matroska", .codec = AV_CODEC_ID_H264}, Damage::Stopped, 2}),
    zvtest::ParamName());

// Two MPEG-2 streams of different sizes one after the other in one file, as a broadcast
// recording may change size: six frames of 64 x 48, then six of 80 x 64.
std::string writeSizeChangingClip(const std::string& folder) {
  const std::string clip = folder + "/resized.m2v";
  const std::vector<std::vector<RgbFrame>> parts{zvvideo_test::panCrops(kChelsea, 6, 2, 1, 100, 80, 64, 48),
                                                 zvvideo_test::panCrops(kChelsea, 6, 2, 1, 100, 80, 80, 64)};
  std::ofstream whole(clip, std::ios::binary);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string part = folder + "/part" + std::to_string(i) + ".m2v";
    EXPECT_TRUE(zvvideo_test::encodeClip(part, parts[i], {"mpeg2video", AV_CODEC_ID_MPEG2VIDEO}));
    std::ifstream in(part, std::ios::binary);
    whole << in.rdbuf();
  }
  return clip;
}

struct SizeChangeRow {
  std::string name;
  std::string mode;
  int outputsPerFrame;
};

class ZvvideoSizeChange : public ::testing::TestWithParam<SizeChangeRow> {};

// Every mode gives the stream's one answer: every frame decoded before the change written
// (the decoder may hold back the last one of the first size), the change named, status 2.
TEST_P(ZvvideoSizeChange, KeepsTheFramesBeforeAndNamesTheChange) {
  const SizeChangeRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::string clip = writeSizeChangingClip(folder.path);
  const std::string out = folder.path + "/out.y4m";
  const auto run = runVideo(folder.path, {row.mode, clip, out});
  EXPECT_EQ(2, run.exitCode) << run.err;
  std::smatch said;
  ASSERT_TRUE(std::regex_search(
      run.err, said, std::regex("frame ([0-9]+) is 80 x 64 where the frames before are 64 x 48; the ([0-9]+) frames before were written")))
      << run.err;
  const int before = std::stoi(said[1]) - 1;
  EXPECT_GE(before, 5);
  EXPECT_LE(before, 6);
  EXPECT_EQ(before * row.outputsPerFrame, std::stoi(said[2])) << run.err;
  std::vector<RgbFrame> back;
  std::string error;
  ASSERT_TRUE(zvvideo::readY4m(out, 8, 0, &back, &error)) << error;
  EXPECT_EQ(std::size_t(before * row.outputsPerFrame), back.size());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ZvvideoSizeChange,
    ::testing::Values(SizeChangeRow{"convert", "convert", 1}, SizeChangeRow{"single2x", "single2x", 1},
                      SizeChangeRow{"sharpen", "sharpen", 1}, SizeChangeRow{"tempfilt", "tempfilt", 1},
                      SizeChangeRow{"filter", "filter", 1}, SizeChangeRow{"filter_argb", "filter-argb", 1},
                      SizeChangeRow{"di", "di", 2}, SizeChangeRow{"di_core", "di-core", 2},
                      SizeChangeRow{"di_argb", "di-argb", 2}, SizeChangeRow{"rez2x", "rez2x", 1},
                      SizeChangeRow{"rezdi", "rezdi", 2}, SizeChangeRow{"rezdi2x", "rezdi2x", 2},
                      SizeChangeRow{"sr2x", "sr2x", 1}, SizeChangeRow{"sr2x_argb", "sr2x-argb", 1}),
    zvtest::ParamName());

struct LabelRow {
  std::string name;
  std::string inputTags;  // of the .y4m input ("" for a pan)
  std::vector<std::string> options;
  std::string expected;  // the output's header
};

class ZvvideoY4mLabels : public ::testing::TestWithParam<LabelRow> {};

TEST_P(ZvvideoY4mLabels, SayWhatTheOutputHolds) {
  const LabelRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  std::string input = "pan:" + kChelsea;
  if (!row.inputTags.empty()) {
    input = folder.path + "/in.y4m";
    std::ofstream file(input, std::ios::binary);
    file << "YUV4MPEG2 W64 H48 " << row.inputTags << " C444\n";
    for (int k = 0; k < 6; ++k) file << "FRAME\n" << std::string(64 * 48, char(100 + 10 * k)) << std::string(2 * 64 * 48, char(128));
  }
  std::vector<std::string> args = row.options;
  args.insert(args.end(), {"--frames", "6", input, folder.path + "/out.y4m"});
  const auto run = runVideo(folder.path, args);
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ(row.expected, headerOf(folder.path + "/out.y4m"));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ZvvideoY4mLabels,
    ::testing::Values(
        LabelRow{"convert_keeps_all", "F30000:1001 It A12:11", {"convert"}, "YUV4MPEG2 W64 H48 F30000:1001 It A12:11 C444"},
        LabelRow{"deinterlaced_at_field_rate", "F30000:1001 It A12:11", {"di"}, "YUV4MPEG2 W64 H48 F60000:1001 Ip A12:11 C444"},
        LabelRow{"engine_deinterlaced", "F25:1 Ib A1:1", {"rezdi"}, "YUV4MPEG2 W64 H48 F50:1 Ip A1:1 C444"},
        LabelRow{"resized_pixels_widen", "F24:1 Ip A1:1", {"convert", "--size", "32x48"}, "YUV4MPEG2 W32 H48 F24:1 Ip A2:1 C444"},
        LabelRow{"doubled_keeps_the_shape", "F24:1 Ip A4:3", {"rez2x"}, "YUV4MPEG2 W128 H96 F24:1 Ip A4:3 C444"},
        LabelRow{"pan_converted", "", {"convert"}, "YUV4MPEG2 W338 H224 F25:1 Ip A1:1 C444"},
        LabelRow{"pan_interlaced_by_the_run", "", {"di"}, "YUV4MPEG2 W338 H224 F25:1 Ip A1:1 C444"}),
    zvtest::ParamName());

struct EngineRow {
  std::string name;
  std::string mode;
  int outputs;  // of 20 input frames
};

class ZvvideoEngineWindow : public ::testing::TestWithParam<EngineRow> {};

// The engines read their frames from the window while it moves along a clip longer than
// it: every frame they ask for is held (an answer of 1 would end the run).
TEST_P(ZvvideoEngineWindow, HoldsEveryFrameTheEngineAsksFor) {
  const EngineRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  std::string error;
  const std::vector<RgbFrame> frames = zvvideo_test::panCrops(kChelsea, 20, 2, 1, 100, 80, 64, 48);
  ASSERT_EQ(20u, frames.size());
  const std::string clip = folder.path + "/clip.y4m";
  ASSERT_TRUE(zvvideo::writeY4m(clip, frames, &error)) << error;
  const auto run = runVideo(folder.path, {row.mode, clip, folder.path + "/out.y4m"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("20 frames in, " + std::to_string(row.outputs) + " frames out")) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoEngineWindow,
                         ::testing::Values(EngineRow{"doubling", "rez2x", 20}, EngineRow{"deinterlacing", "rezdi", 40},
                                           EngineRow{"both", "rezdi2x", 40}),
                         zvtest::ParamName());

// OUTPUT is checked before the input is opened: a missing folder is named even when the
// input is missing too, and nothing is read.
TEST(ZvvideoOutput, BadNameRefusedBeforeAnyFrame) {
  zvtest::TempFolder folder("zvvideo");
  const auto missingFolder = runVideo(folder.path, {"convert", folder.path + "/missing.mkv", folder.path + "/no/out.y4m"});
  EXPECT_EQ(2, missingFolder.exitCode);
  EXPECT_NE(std::string::npos, missingFolder.err.find("no folder")) << missingFolder.err;
  EXPECT_EQ(std::string::npos, missingFolder.err.find("missing.mkv")) << missingFolder.err;
  const auto noPattern = runVideo(folder.path, {"convert", folder.path + "/missing.mkv", folder.path + "/out.png"});
  EXPECT_EQ(2, noPattern.exitCode);
  EXPECT_NE(std::string::npos, noPattern.err.find("PNG pattern")) << noPattern.err;
}

// Standard error that is not a terminal gets no progress, only the totals line.
TEST(ZvvideoOutput, TotalsLineWithoutProgress) {
  zvtest::TempFolder folder("zvvideo");
  const auto run = runVideo(folder.path, {"di", "--frames", "4", "pan:" + kChelsea, folder.path + "/out.y4m"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ(std::string::npos, run.err.find('\r')) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("zvvideo: 2 frames in, 4 frames out in ")) << run.err;
  EXPECT_NE(std::string::npos, run.out.find("PSNR ")) << run.out;
  const auto quiet = runVideo(folder.path, {"di", "-q", "--frames", "4", "pan:" + kChelsea, folder.path + "/out.y4m"});
  EXPECT_EQ("", quiet.err);
}

// Runs argv with standard error on a pseudo-terminal (standard output to /dev/null): what
// it wrote there, within a minute.
std::string stderrOnTerminal(const std::vector<std::string>& argv, int* exitCode) {
  *exitCode = -1;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) return {};
  const std::string terminal = ptsname(master);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    const int null = ::open("/dev/null", O_WRONLY);
    if (slave < 0 || null < 0 || dup2(slave, 2) < 0 || dup2(null, 1) < 0) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool reaped = false;
  while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
        break;
      }
      continue;
    }
    char buffer[512];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the child closed the terminal
    text.append(buffer, std::size_t(n));
  }
  if (pid > 0 && !reaped) {
    if (std::chrono::steady_clock::now() >= deadline) kill(pid, SIGKILL);
    reaped = waitpid(pid, &status, 0) == pid;
  }
  if (reaped) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(master);
  return text;
}

// On a terminal, progress is rewritten in place: frames done of the total and the rate.
TEST(ZvvideoOutput, ProgressOnATerminal) {
  zvtest::TempFolder folder("zvvideo");
  int exitCode = 0;
  const std::string err =
      stderrOnTerminal({ZVVIDEO, "convert", "--frames", "3", "pan:" + kChelsea, folder.path + "/out.y4m"}, &exitCode);
  EXPECT_EQ(0, exitCode) << err;
  for (const char* line : {"\rzvvideo: frame 1 of 3, ", "\rzvvideo: frame 3 of 3, ", " fps", "3 frames in, 3 frames out"})
    EXPECT_NE(std::string::npos, err.find(line)) << line << " in " << err;
}

}  // namespace
