#pragma once

// A large XML document read on several threads: its text cut at the start tags of
// its repeated elements (a sheet's rows, a string table's items), each piece read by
// its own reader, the results taken back in the order of the pieces.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora::import {

// Where the start tag of an element `name` (unprefixed or with any prefix) begins in
// `text` at or after `from`; npos when there is none. A cell's text cannot hold a raw
// '<', so only markup matches (comments and CDATA aside, which the readers of the
// pieces then report as broken).
std::size_t StartTagAt(std::string_view text, std::string_view name, std::size_t from = 0);

// The last start tag of `name` in `text` that begins after position 0; npos when none.
std::size_t LastStartTag(std::string_view text, std::string_view name);

// Where the end tag of `name` begins in `text` at or after `from`; npos when none.
std::size_t EndTagAt(std::string_view text, std::string_view name, std::size_t from = 0);

// Whether the pieces of a document with this head (its text before the first piece)
// read alone as they would in the whole: UTF-8, no document type declaration whose
// entities a piece would not know.
bool PiecesReadAlone(std::string_view head);

// How many pieces are read at once.
std::size_t PieceThreads();

// Pieces given in order (Add, from one thread) are each turned into a Result by
// `read` on a thread of its own, at most PieceThreads() at a time; Take (from another
// thread) hands the results back in the pieces' order, or nothing after Close and
// the last result. An exception of `read` comes out of Take.
template <typename Result>
class OrderedPieces {
 public:
  explicit OrderedPieces(std::function<Result(std::string)> read) : read_(std::move(read)) {}
  ~OrderedPieces() { Stop(); }
  OrderedPieces(const OrderedPieces&) = delete;
  OrderedPieces& operator=(const OrderedPieces&) = delete;

  // False when the taker has stopped: nothing more is wanted.
  bool Add(std::string piece) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || pending_.size() < PieceThreads(); });
    if (stopped_) return false;
    pending_.push_back(std::async(std::launch::async, read_, std::move(piece)));
    changed_.notify_all();
    return true;
  }

  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

  std::optional<Result> Take() {
    std::future<Result> next;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return closed_ || !pending_.empty(); });
      if (pending_.empty()) return std::nullopt;
      next = std::move(pending_.front());
      pending_.pop_front();
      changed_.notify_all();
    }
    return next.get();
  }

  // Makes Add refuse from now on; the pieces being read are waited for.
  void Stop() {
    std::deque<std::future<Result>> running;
    {
      std::lock_guard lock(mutex_);
      stopped_ = closed_ = true;
      running.swap(pending_);
      changed_.notify_all();
    }
  }

 private:
  std::function<Result(std::string)> read_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::future<Result>> pending_;
  bool closed_ = false;
  bool stopped_ = false;
};

// Adds the text that `read` gives (a block at a time; 0 at its end, below 0 at a fault)
// from the first start tag of `item` up to the end tag of `closer`, in pieces of whole
// items, then closes `pieces`. False when the text does not read in pieces, holds no
// item or no such end, or cannot be read: the whole is to be read in one then, which
// names its faults.
template <typename Result>
bool AddPieces(const std::function<long long(char*, std::size_t)>& read, std::string_view item,
               std::string_view closer, OrderedPieces<Result>& pieces) {
  // The first pieces are small, so that the reading of the rows starts soon.
  constexpr std::size_t kPiece = 1 << 20;
  std::size_t piece = kPiece / 16;
  std::string rest;
  std::vector<char> block(kPiece / 16);
  bool begun = false;
  bool whole = true;
  for (;;) {
    const long long got = read(block.data(), block.size());
    if (got <= 0) {
      whole = got == 0;
      break;
    }
    rest.append(block.data(), static_cast<std::size_t>(got));
    if (!begun) {
      const std::size_t first = StartTagAt(rest, item);
      if (first == std::string::npos) continue;
      if (!PiecesReadAlone(std::string_view(rest).substr(0, first))) break;
      rest.erase(0, first);
      begun = true;
    }
    if (rest.size() < piece) continue;
    const std::size_t last = LastStartTag(rest, item);
    if (last == std::string::npos) continue;
    if (!pieces.Add(rest.substr(0, last))) break;
    rest.erase(0, last);
    piece = std::min(2 * piece, kPiece);
  }
  const std::size_t end = begun && whole ? EndTagAt(rest, closer) : std::string::npos;
  if (end != std::string::npos) {
    rest.resize(end);
    pieces.Add(std::move(rest));
  }
  pieces.Close();
  return end != std::string::npos;
}

}  // namespace velmora::import
