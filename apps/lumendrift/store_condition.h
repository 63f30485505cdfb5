// What the command-line host says about the settings store before it reads or writes it: a
// store that cannot be used is one error naming its file; a command that writes refuses a
// read-only store, or a store that lives in memory only (no home folder), instead of reporting
// a success the next command would not see.
#pragma once

#include <optional>
#include <string>

namespace lumendrift {

// An error (exit 1) when the store cannot be read: damaged, not a settings store, or not a
// file; none when it can (a store not made yet reads as empty).
std::optional<int> refuseUnreadableStore();

// An error (exit 1) when the store cannot keep what a command writes: it cannot be read, it is
// read-only, or it is a store in memory only. `nothing` ends the message ("nothing saved").
std::optional<int> refuseUnwritableStore(const std::string& nothing);

// The error (exit 1) of a write the store refused although it looked writable, with the
// store's reason.
int storeWriteFailed(const std::string& nothing);

// Warns that a run's setting will not be kept as the last used one (a read-only store or one
// in memory only); nothing when it will.
void warnWhenTheRunIsNotKept();

// "the settings store '/home/u/.config/kestborn/registry.sqlite3'", for messages.
std::string storeName();

}  // namespace lumendrift
