// Test helpers: JPEG files written marker by marker, for files no encoder would make (huge frames
// with next to no data, scan floods, odd components and sampling factors, marker floods).
#pragma once

#include <cstdint>
#include <vector>

namespace vestrel::testing {

class JpegBuilder {
 public:
  using Bytes = std::vector<uint8_t>;

  struct Component {
    int id;
    int h = 1;  // sampling factors
    int v = 1;
  };

  // Three components: luma at h x v, the two chroma components at 1 x 1.
  static std::vector<Component> Ycc(int h = 1, int v = 1) { return {{1, h, v}, {2}, {3}}; }
  static std::vector<Component> Gray() { return {{1}}; }
  static std::vector<Component> Cmyk() { return {{1}, {2}, {3}, {4}}; }

  JpegBuilder() { Marker(0xD8); }

  // A marker segment: FF marker, the 16-bit length, the payload.
  JpegBuilder& Segment(uint8_t marker, const Bytes& payload) {
    Marker(marker);
    Put16(static_cast<uint32_t>(payload.size() + 2));
    Raw(payload);
    return *this;
  }

  // A marker without a segment (SOI, EOI, RSTn).
  JpegBuilder& Marker(uint8_t marker) {
    bytes_.push_back(0xFF);
    bytes_.push_back(marker);
    return *this;
  }

  JpegBuilder& Raw(const Bytes& data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }

  // Quantization table `id` of 8-bit ones.
  JpegBuilder& Dqt(int id = 0) {
    Bytes payload{static_cast<uint8_t>(id)};
    payload.resize(65, 1);
    return Segment(0xDB, payload);
  }

  // Huffman table with a single one-bit code "0" for symbol. For a DC table symbol 0 is a
  // difference of 0, for an AC table an end of block; an AC table with 0xE0 codes an end-of-band
  // run of 2^14 + (the next 14 bits) blocks.
  JpegBuilder& Dht(int table_class, int id, uint8_t symbol) {
    Bytes payload{static_cast<uint8_t>(table_class << 4 | id), 1};
    payload.resize(17, 0);
    payload.push_back(symbol);
    return Segment(0xC4, payload);
  }

  // The tables the scans of Sos use: quantization table 0 and Huffman tables 0.
  JpegBuilder& Tables(uint8_t ac_symbol = 0x00) {
    return Dqt().Dht(0, 0, 0x00).Dht(1, 0, ac_symbol);
  }

  // Frame header; marker C0 baseline, C1 extended, C2 progressive, C3 lossless, C9/CA arithmetic.
  JpegBuilder& Sof(uint8_t marker, uint32_t width, uint32_t height,
                   const std::vector<Component>& components, int precision = 8) {
    Bytes payload{static_cast<uint8_t>(precision)};
    PutBE16(payload, height);
    PutBE16(payload, width);
    payload.push_back(static_cast<uint8_t>(components.size()));
    for (const Component& c : components) {
      payload.push_back(static_cast<uint8_t>(c.id));
      payload.push_back(static_cast<uint8_t>(c.h << 4 | c.v));
      payload.push_back(0);
    }
    return Segment(marker, payload);
  }

  // Scan header over the components with these ids, all with Huffman tables 0.
  JpegBuilder& Sos(const std::vector<int>& ids, int ss = 0, int se = 63, int ah = 0, int al = 0) {
    Bytes payload{static_cast<uint8_t>(ids.size())};
    for (int id : ids) {
      payload.push_back(static_cast<uint8_t>(id));
      payload.push_back(0);
    }
    payload.push_back(static_cast<uint8_t>(ss));
    payload.push_back(static_cast<uint8_t>(se));
    payload.push_back(static_cast<uint8_t>(ah << 4 | al));
    return Segment(0xDA, payload);
  }

  JpegBuilder& Dri(uint32_t interval) {
    Bytes payload;
    PutBE16(payload, interval);
    return Segment(0xDD, payload);
  }

  // An Adobe marker; transform 0 keeps CMYK, 2 marks YCCK.
  JpegBuilder& Adobe(int transform) {
    Bytes payload{'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, static_cast<uint8_t>(transform)};
    return Segment(0xEE, payload);
  }

  JpegBuilder& Eoi() { return Marker(0xD9); }

  const Bytes& bytes() const { return bytes_; }

  static void PutBE16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }

 private:
  void Put16(uint32_t v) { PutBE16(bytes_, v); }

  Bytes bytes_;
};

}  // namespace vestrel::testing
