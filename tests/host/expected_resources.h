// The property list and the scripting terminology as the plug-in must carry them, written out
// field by field from their published layout, and the reading of the entry's name the way a
// host reads it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lumendrift::testing {

class ResourceBytes {
 public:
  ResourceBytes& u8(uint32_t v) { return put(v, 1); }
  ResourceBytes& u16(uint32_t v) { return put(v, 2); }
  ResourceBytes& u32(uint32_t v) { return put(v, 4); }
  // A four-character code is the 32-bit number of its characters, stored least significant first.
  ResourceBytes& code(const char (&c)[5]) {
    return u32(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
               uint8_t(c[3]));
  }
  ResourceBytes& chars(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  ResourceBytes& pascal(const std::string& s) { return u8(static_cast<uint32_t>(s.size())).chars(s); }
  ResourceBytes& zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  ResourceBytes& property(const char (&key)[5], const ResourceBytes& data, uint32_t length) {
    code("8BIM").code(key).u32(0).u32(length);
    bytes.insert(bytes.end(), data.bytes.begin(), data.bytes.end());
    return zeros(length - data.bytes.size());
  }
  std::vector<uint8_t> bytes;

 private:
  ResourceBytes& put(uint32_t v, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
};

// entryKey: "8664" for the 64-bit build, "wx86" for the 32-bit one.
inline std::vector<uint8_t> expectedPropertyList(const char (&entryKey)[5], const std::string& domain) {
  ResourceBytes pipl;
  pipl.u16(1).u32(0).u32(9);
  pipl.property("kind", ResourceBytes().code("8BFM"), 4);
  pipl.property("name", ResourceBytes().pascal("Lumendrift"), 12);
  pipl.property("catg", ResourceBytes().pascal("Kestborn"), 12);
  pipl.property("vers", ResourceBytes().u32(0x00040000), 4);
  pipl.property(entryKey, ResourceBytes().chars("ENTRYPOINT").u8(0), 12);
  pipl.property("mode", ResourceBytes().u8(0x10).u8(0x00).u16(0), 4);
  pipl.property(
      "hstm", ResourceBytes().u32(0).code("wmtb").code("wmtb").u16(16000).chars(domain + "/Lumendrift1.71").u8(0), 52);
  pipl.property("enbl", ResourceBytes().chars("in (PSHOP_ImageMode,RGBMode)").zeros(4), 32);
  ResourceBytes cases;
  for (uint32_t flags : {0x07, 0x0F, 0x0F, 0x07, 0x0F, 0x07, 0x0F}) cases.u8(1).u8(1).u8(flags).u8(0);
  pipl.property("fici", cases, 28);
  return pipl.bytes;
}

inline std::vector<uint8_t> expectedTerminology() {
  ResourceBytes aete;
  aete.u16(1).u8(1).u8(0).u16(0).u16(0).u16(1);
  aete.pascal("Kestborn").pascal("Kestborn Plugins").code("wmtb").u16(1).u16(1).u16(1);
  aete.pascal("Lumendrift").pascal("Kestborn Plugins").code("wmtb").code("wmtb");
  aete.code("null").pascal("").u16(0);
  aete.code("#ImR").pascal("").u16(0xB000);
  aete.u16(16);
  const char* names[] = {"00", "01", "02", "03", "04", "05", "06", "07",
                         "08", "09", "10", "11", "12", "13", "14", "15"};
  const char* keys[] = {"kk00", "kk01", "kk02", "kk03", "kk04", "kk05", "kk06", "kk07",
                        "kk08", "kk09", "kk0:", "kk0;", "kk0<", "kk0=", "kk0>", "kk0?"};
  for (int n = 0; n < 16; ++n) {
    char key[5];
    std::memcpy(key, keys[n], 5);
    aete.pascal(names[n]).code(key).code("long").pascal(names[n]).u16(0);
  }
  aete.u16(0).u16(0).u16(0);
  return aete.bytes;
}

// The zero-terminated text of property `key` of a property list, as a host looks up the
// entry's name; empty when the list has no such property.
inline std::string propertyText(const std::vector<uint8_t>& pipl, const char (&key)[5]) {
  auto u32 = [&pipl](size_t at) {
    return at + 4 <= pipl.size() ? uint32_t(pipl[at]) | uint32_t(pipl[at + 1]) << 8 | uint32_t(pipl[at + 2]) << 16 |
                                       uint32_t(pipl[at + 3]) << 24
                                 : 0u;
  };
  const uint32_t wanted = uint32_t(uint8_t(key[0])) << 24 | uint32_t(uint8_t(key[1])) << 16 |
                          uint32_t(uint8_t(key[2])) << 8 | uint8_t(key[3]);
  size_t at = 10;
  for (uint32_t n = 0, count = u32(6); n < count && at + 16 <= pipl.size(); ++n) {
    const uint32_t length = u32(at + 12);
    if (at + 16 + length > pipl.size()) break;
    if (u32(at + 4) == wanted) {
      const char* text = reinterpret_cast<const char*>(&pipl[at + 16]);
      return std::string(text, strnlen(text, length));
    }
    at += 16 + length;
  }
  return {};
}

}  // namespace lumendrift::testing
