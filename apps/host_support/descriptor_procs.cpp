/*
 * Keeps a descriptor's integer items in a heap object behind an opaque token, from the open call
 * until the close call deletes it. A reader copies the items out of the handle when it opens, then
 * steps through them: a key must be fetched before its integer can be read. A writer collects
 * items in a vector, and a handle is made only when it closes. The table's procedures cast the
 * token back without a check, so the host's open procedures must return tokens made here.
 */
#include "apps/host_support/descriptor_procs.h"

#include <cstring>
#include <new>

#include "host/abi/host_constants.h"

namespace lumendrift::host_support {
namespace {

constexpr OSErr errMissingParameter = -1715;

struct Reader {
  std::vector<DescriptorItem> items;
  size_t next = 0;
  const DescriptorItem* atKey = nullptr;  // the item of the last key handed out
};

struct Writer {
  NewPIHandleProc newHandle;
  std::vector<DescriptorItem> items;
};

// Returns 0 at the end and clears atKey, so an integer read after the last key is refused instead
// of repeating the last value.
Boolean LUMENDRIFT_HOST_CALL nextKey(PIReadDescriptor token, DescriptorKeyID* key, DescriptorTypeID* type,
                                     int32_t* flags) {
  if (token == nullptr) return 0;
  auto& reader = *reinterpret_cast<Reader*>(token);
  reader.atKey = reader.next < reader.items.size() ? &reader.items[reader.next++] : nullptr;
  if (reader.atKey == nullptr) return 0;
  *key = reader.atKey->key;
  *type = reader.atKey->type;
  *flags = 0;
  return 1;
}

OSErr LUMENDRIFT_HOST_CALL readInteger(PIReadDescriptor token, int32_t* value) {
  if (token == nullptr) return errMissingParameter;
  const auto& reader = *reinterpret_cast<Reader*>(token);
  if (reader.atKey == nullptr || reader.atKey->type != typeInteger) return errMissingParameter;
  *value = reader.atKey->value;
  return noErr;
}

// Deleting null does nothing, so a null token also gives noErr.
OSErr LUMENDRIFT_HOST_CALL closeReader(PIReadDescriptor token) {
  delete reinterpret_cast<Reader*>(token);
  return noErr;
}

// A null token counts as out of memory because that is when openDescriptorWriter returns one. The
// catch keeps the exception from crossing into the caller.
OSErr LUMENDRIFT_HOST_CALL putInteger(PIWriteDescriptor token, DescriptorKeyID key, int32_t value) {
  if (token == nullptr) return memFullErr;
  try {
    reinterpret_cast<Writer*>(token)->items.push_back({key, typeInteger, value});
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

// The writer is gone afterwards even when no handle could be had, so the token must not be closed
// again. With no items put, the result is still a handle, holding a count of 0.
OSErr LUMENDRIFT_HOST_CALL closeWriter(PIWriteDescriptor token, PIDescriptorHandle* descriptor) {
  auto* writer = reinterpret_cast<Writer*>(token);
  PIDescriptorHandle written = writer != nullptr ? descriptorWithItems(writer->items, writer->newHandle) : nullptr;
  delete writer;
  if (descriptor != nullptr) *descriptor = written;
  return written != nullptr ? noErr : memFullErr;
}

}  // namespace

std::vector<DescriptorItem> descriptorItems(PIDescriptorHandle descriptor) {
  std::vector<DescriptorItem> items;
  if (descriptor == nullptr || *descriptor == nullptr) return items;
  uint32_t count = 0;
  std::memcpy(&count, *descriptor, sizeof count);
  items.resize(count);
  if (count != 0) std::memcpy(items.data(), *descriptor + sizeof count, count * sizeof(DescriptorItem));
  return items;
}

// Two items take sizeof count + 2 * sizeof(DescriptorItem) bytes, the layout descriptorItems reads
// back.
PIDescriptorHandle descriptorWithItems(const std::vector<DescriptorItem>& items, NewPIHandleProc newHandle) {
  const auto count = static_cast<uint32_t>(items.size());
  PIDescriptorHandle handle = newHandle(static_cast<int32_t>(sizeof count + count * sizeof(DescriptorItem)));
  if (handle == nullptr || *handle == nullptr) return nullptr;
  std::memcpy(*handle, &count, sizeof count);
  if (count != 0) std::memcpy(*handle + sizeof count, items.data(), count * sizeof(DescriptorItem));
  return handle;
}

PIReadDescriptor openDescriptorReader(PIDescriptorHandle descriptor) {
  try {
    return reinterpret_cast<PIReadDescriptor>(new Reader{descriptorItems(descriptor)});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

PIWriteDescriptor openDescriptorWriter(NewPIHandleProc newHandle) {
  // The empty vector allocates nothing, so only the Writer itself can fail here, and nothrow turns
  // that into null.
  return reinterpret_cast<PIWriteDescriptor>(new (std::nothrow) Writer{newHandle, {}});
}

// Writes only the fields named here; the others keep what the caller's tables held, so they are
// null only if those were zeroed first.
void fillDescriptorProcs(ReadDescriptorProcs& read, OpenReadDescriptorProc openReader, WriteDescriptorProcs& write,
                         OpenWriteDescriptorProc openWriter) {
  read.numReadDescriptorProcs = kReadDescriptorProcsCount;
  read.openReadDescriptorProc = openReader;
  read.closeReadDescriptorProc = &closeReader;
  read.getKeyProc = &nextKey;
  read.getIntegerProc = &readInteger;

  write.numWriteDescriptorProcs = kWriteDescriptorProcsCount;
  write.openWriteDescriptorProc = openWriter;
  write.closeWriteDescriptorProc = &closeWriter;
  write.putIntegerProc = &putInteger;
}

}  // namespace lumendrift::host_support
