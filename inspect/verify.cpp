/*
 * Makes what the conversion would write from a source, one record or message at a time, and
 * compares it with the target in step. Each loop runs until both sides have ended, counting all
 * the way but wording only the first difference. Failed reads are reported before any verdict,
 * because a read that stopped early would otherwise pass for the end of a file. For a message base
 * the header block comes first in the target but is judged last, since its counts are gathered
 * from the messages during the loop. Equal files give kInspectFine, a difference kInspectFileError
 * and a file that cannot be read kInspectUsage.
 */
#include "inspect/verify.h"

#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "encode/mbf_value.h"
#include "fileio/file.h"
#include "fileio/retry.h"
#include "fileio/textreader.h"
#include "inspect/byte_reader.h"
#include "inspect/cp437_text.h"
#include "inspect/inspect_main.h"
#include "inspect/json_line.h"
#include "inspect/record_fields.h"
#include "msgs/base.h"
#include "msgs/export.h"
#include "platform/stream.h"
#include "run/outcome.h"
#include "run/switch_run.h"
#include "users/map_user.h"
#include "users/profiles.h"
#include "users/record_bytes.h"
#include "users/source_file.h"
#include "users/target_file.h"
#include "users/target_record.h"

namespace {

constexpr size_t kShownLine = 60;  // characters of a text line shown in a difference
constexpr auto kNameWidth = static_cast<uint16_t>(tgt::kUserNameWidth);
// The first byte behind the password field, so the field is the half-open range from kPassword to
// here.
constexpr auto kPasswordEnd = static_cast<size_t>(tgt::kPassword + tgt::kPasswordWidth);

// A difference is worded before the one to show first is known: the header block comes
// before the messages in the file, but its counts are known only after the last message.
class TextSink : public plat::ConsoleStream {
public:
    void write(const char* bytes, size_t length) override { text.append(bytes, length); }
    void clearScreen() override {}
    uint8_t column() override { return 0; }
    uint8_t row() override { return 0; }
    void moveCursor(uint8_t, uint8_t) override {}
    void windowText(const char*, size_t) override {}
    void flush() override {}
    std::string text;
};

// Hands out its writer once and keeps the wording until the caller knows whether to print it. The
// first call to first() claims the place even if nothing is written, so it must be asked only when
// a difference is at hand.
class Difference {
public:
    bool found() const { return found_; }
    // The writer for the first difference, or nullptr once one is worded.
    Writer* first() {
        if (found_) return nullptr;
        found_ = true;
        return &words_;
    }
    const std::string& text() {
        // The writer may still hold characters back, so they are pushed into the sink before its
        // text is read.
        words_.flush();
        return sink_.text;
    }

private:
    TextSink sink_;
    // Declared after sink_ because it is built on it: members are made in this order and destroyed
    // in reverse, so the sink outlives the writer.
    Writer words_{sink_};
    bool found_ = false;
};

// A file that cannot be opened or read to its end: its path as typed and the host's reason,
// as for a look at one file.
int unreadable(const VerifyFile& file, const std::string& reason, Writer& err) {
    err.format("zantex-inspect: %s: %s\n", file.shown, reason.c_str());
    // Given back here so that a caller can report the failure and return in one statement.
    return kInspectUsage;
}

bool openToRead(ByteReader& reader, const VerifyFile& file, Writer& err) {
    // This test is handed err itself, so a refusal adds no second message here.
    if (!isFileToRead(file.path, file.shown, err)) return false;
    if (reader.open(file.path)) return true;
    unreadable(file, reader.reason(), err);
    return false;
}

void putQuoted(Writer& w, const uint8_t* bytes, size_t length) {
    w.put('"');
    putShown(w, bytes, length);
    w.put('"');
}

// Words a value by its kind, in the same groups as the JSON output, so that both show a field
// alike. element counts for MbfSingles only, where it picks the number to show; the other kinds
// ignore it.
void putValue(Writer& w, const FieldSpec& f, const uint8_t* record, uint16_t element) {
    const uint8_t* p = record + f.offset;
    switch (f.kind) {
    case FieldKind::Text: putQuoted(w, p, trimmedLength(p, f.width)); break;
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DashedDate:
    case FieldKind::YesNo:
    case FieldKind::Mark: putQuoted(w, p, f.width); break;
    case FieldKind::Byte: w.putNumber(p[0], 0); break;
    case FieldKind::Word: w.putNumber(readWord(record, f.offset), 0); break;
    case FieldKind::MbfSingle: putJsonNumber(w, mbfSingleValue(p)); break;
    case FieldKind::MbfDouble: putJsonNumber(w, mbfDoubleValue(p)); break;
    case FieldKind::MbfSingles: putJsonNumber(w, mbfSingleValue(p + 4 * element)); break;
    case FieldKind::Bytes:
        for (uint16_t i = 0; i < f.width; ++i) w.format(i == 0 ? "%02X" : " %02X", unsigned{p[i]});
        break;
    }
}

// Gives size when the two agree over the whole length, so callers must compare the result with
// size before they use it as an index.
size_t firstDifferingByte(const uint8_t* a, const uint8_t* b, size_t size) {
    size_t i = 0;
    while (i < size && a[i] == b[i]) ++i;
    return i;
}

// "FIELD: expected X, found Y" for the field that holds byte at.
void putFieldDifference(Writer& w, std::span<const FieldSpec> fields, const uint8_t* expected, const uint8_t* found,
                        size_t at) {
    for (const FieldSpec& f : fields) {
        // A field covers offset up to but not including offset + width: one at 10 of width 4 holds
        // bytes 10 to 13. A byte that no field covers writes nothing.
        if (at < f.offset || at >= size_t{f.offset} + f.width) continue;
        // The byte is turned into the number of its list element: with the field at offset 100,
        // byte 109 gives 9 / 4 = 2, the third number.
        const auto element = static_cast<uint16_t>(f.kind == FieldKind::MbfSingles ? (at - f.offset) / 4 : 0);
        if (f.kind == FieldKind::MbfSingles)
            w.format("%s[%u]: expected ", f.name, unsigned{element});
        else
            w.format("%s: expected ", f.name);
        putValue(w, f, expected, element);
        w.put(", found ");
        putValue(w, f, found, element);
        return;
    }
}

// The counts after the first difference; nouns for the records and the items they hold.
struct Tally {
    const char* item;                 // "user", "message"
    const char* items;                // "users", "messages"
    const char* place;                // "record", "message"
    unsigned long long expected = 0;  // items the conversion writes
    unsigned long long found = 0;     // whole items in the target
    unsigned long long compared = 0;  // items on both sides
    unsigned long long differing = 0;
    unsigned long long same = 0;   // compared items that are the source's (by name or number)
    unsigned long long cutAt = 0;  // the item the target ends inside (0: none)
    // Bytes of that item the target does hold. putTally goes by this value, not by cutAt, to tell
    // whether there was a cut.
    uint32_t cutBytes = 0;
};

void putTally(Writer& out, const Tally& t) {
    // When no compared item is the source's, the other counts would only measure two unrelated
    // files against each other, so this one line replaces them. With nothing compared there is no
    // ground for that verdict, and the counts follow.
    if (t.compared > 0 && t.same == 0) {
        if (t.compared == 1)
            out.format("the target was converted from another source: the one %s compared is not the source's\n",
                       t.item);
        else
            out.format("the target was converted from another source: none of the %s %s compared is the source's\n",
                       grouped(t.compared).c_str(), t.items);
        return;
    }
    if (t.differing > 0)
        out.format("%s of the %s %s compared differ%s from what the conversion writes\n", grouped(t.differing).c_str(),
                   grouped(t.compared).c_str(), t.compared == 1 ? t.item : t.items, t.differing == 1 ? "s" : "");
    // With 90 found of 100 expected the target is incomplete; with 103 found, the other branch
    // reports 3 too many. The order of the subtraction there matters, as the counts are unsigned.
    if (t.found < t.expected)
        out.format("the target holds %s of %s %s: incomplete\n", grouped(t.found).c_str(), grouped(t.expected).c_str(),
                   t.expected == 1 ? t.item : t.items);
    else if (t.found > t.expected)
        out.format("the target holds %s %s, the conversion writes %s: %s too many\n", grouped(t.found).c_str(),
                   t.found == 1 ? t.item : t.items, grouped(t.expected).c_str(), grouped(t.found - t.expected).c_str());
    if (t.cutBytes > 0)
        out.format("the target ends %u bytes into %s %s\n", t.cutBytes, t.place, grouped(t.cutAt).c_str());
}

// ----- users

// The records converting a Wildcat! user file writes, one at a time: the sysop record, then
// one per user with a name, mapped into the one buffer as the conversion maps them.
class ExpectedUsers {
public:
    explicit ExpectedUsers(ByteReader& source) : source_(source) {
        // The record length is not known yet, so only the bytes up to the end of its field are
        // read. have_ remembers them, and the first user record is completed from there instead of
        // being read again.
        have_ = source_.read(record_, kLengthFieldEnd);
        if (have_ == kLengthFieldEnd) recordLength_ = readWord(record_, src::kRecordLengthField);
        // A source whose first record gives no usable length is refused: the target stays empty.
        ended_ = !usableRecordLength(recordLength_);
        // The sysop record is made before any user is mapped, so target_ already holds it when
        // next() is first called.
        setSysopDefaults(target_);
    }
    bool refused() const { return !usableRecordLength(recordLength_); }

    // The next record into target(); false when the conversion writes no more.
    bool next() {
        if (ended_) return false;
        // The assignment is also the result: the first call returns true and reads nothing, since
        // the sysop record is already in place.
        if (!sysopGiven_) return sysopGiven_ = true;
        // Goes round again for each record that mapUser does not turn into a target record, so one
        // call may read several source records.
        for (;;) {
            // The conversion seeks with 32-bit signed offsets: a record beyond them is the end.
            if (uint64_t{n_} * recordLength_ > INT32_MAX) break;
            // For the first record have_ still counts the bytes the constructor read, and only the
            // rest is fetched. It is zero for the later ones, which are read whole.
            have_ += source_.read(record_ + have_, recordLength_ - have_);
            const bool whole = have_ == recordLength_;
            have_ = 0;
            ++n_;
            // A record cut short by the end of the source is not mapped; it ends the users like a
            // clean end does.
            if (!whole) break;
            if (mapUser(target_, record_, recordLength_, profiles_)) return true;
        }
        // The end is remembered, because verifyUsers goes on calling next() while the target still
        // has records.
        ended_ = true;
        return false;
    }
    // Points at the one buffer that the next call of next() maps into, so a record must be used
    // before going on.
    const uint8_t* target() const { return target_; }

private:
    ByteReader& source_;
    uint8_t record_[kSourceBufferSize] = {};  // zero behind the record, as the conversion's buffer
    uint16_t recordLength_ = 0;
    uint32_t have_ = 0;
    uint32_t n_ = 0;
    bool ended_ = false;
    bool sysopGiven_ = false;
    uint8_t target_[tgt::kRecordSize] = {};
    ProfileList profiles_;
};

void putUser(Writer& w, uint64_t index, const uint8_t* record) {
    // Index 0 is the sysop record, which next() gives before any user.
    if (index == 0) {
        w.put("the sysop record");
        return;
    }
    w.put("user ");
    putQuoted(w, record + tgt::kUserName, trimmedLength(record + tgt::kUserName, kNameWidth));
}

// Passes over differences inside the password field and gives up at the first one elsewhere. Two
// equal records would pass too, so it is asked only after a difference was found.
bool onlyPasswordDiffers(const uint8_t* expected, const uint8_t* found) {
    for (size_t i = 0; i < tgt::kRecordSize; ++i)
        if (expected[i] != found[i] && (i < tgt::kPassword || i >= kPasswordEnd)) return false;
    return true;
}

}  // namespace

int verifyUsers(VerifyFile source, VerifyFile target, Writer& out, Writer& err) {
    ByteReader sourceFile;
    ByteReader targetFile;
    if (!openToRead(sourceFile, source, err) || !openToRead(targetFile, target, err)) return kInspectUsage;
    auto expected = std::make_unique<ExpectedUsers>(sourceFile);
    Tally tally{"user", "users", "record"};
    Difference difference;
    // The sysop record is counted apart: the users are what the operator counts.
    bool sysopDiffers = false;
    // Set only when the password is the sole difference in the sysop record; it then takes the
    // place of the general sentence about that record.
    bool sysopPassword = false;
    uint8_t found[tgt::kRecordSize];
    for (uint64_t index = 0;; ++index) {
        // Both sides move on in every turn, even when one has ended, so that record n always faces
        // record n and the surplus of the longer side is counted.
        const bool have = expected->next();
        const uint32_t got = targetFile.read(found, tgt::kRecordSize);
        // A failed read can look like the end here; the two are told apart after the loop.
        if (!have && got == 0) break;
        const uint8_t* want = expected->target();
        // The counts include the sysop record for now; it is taken out again before the tally is
        // printed.
        if (have) ++tally.expected;
        if (got == tgt::kRecordSize) ++tally.found;
        if (have && got == tgt::kRecordSize) {
            ++tally.compared;
            const size_t at = firstDifferingByte(want, found, tgt::kRecordSize);
            // The user name decides whether both records are the same user, whatever else differs
            // in them. The sysop record is left out, as it is made without the source and would
            // match for a target of any other source.
            if (index > 0 && std::memcmp(want + tgt::kUserName, found + tgt::kUserName, kNameWidth) == 0) ++tally.same;
            if (at == tgt::kRecordSize) continue;
            if (index == 0) {
                sysopDiffers = true;
                sysopPassword = onlyPasswordDiffers(want, found);
            } else {
                ++tally.differing;
            }
            // By now the record is counted, so a null writer only skips the wording.
            Writer* w = difference.first();
            if (w == nullptr) continue;
            w->format("first difference: record %llu, ", static_cast<unsigned long long>(index));
            putFieldDifference(*w, cvnUserFields(), want, found, at);
            w->put('\n');
            continue;
        }
        // Only the last record can be partial. A cut inside the sysop record has index 0 and is
        // still reported, as cutBytes is above zero.
        if (got > 0 && got < tgt::kRecordSize) {
            tally.cutAt = index;
            tally.cutBytes = got;
        }
        Writer* w = difference.first();
        if (w == nullptr) continue;
        w->format("first difference: record %llu: expected ", static_cast<unsigned long long>(index));
        if (have)
            putUser(*w, index, want);
        else
            w->put("the end of the target");
        if (got == tgt::kRecordSize && have) {
            w->put(", found ");
            putUser(*w, index, found);
            w->put('\n');
        } else if (got == tgt::kRecordSize) {
            w->put(", found a record\n");
        } else if (got > 0) {
            w->format(", found %u bytes of a record\n", got);
        } else {
            w->put(", found the end of the target\n");
        }
    }
    // Must stay ahead of the verdict: a source that stopped being readable looks like one with
    // fewer users, and the target would be blamed for it.
    if (sourceFile.failed()) return unreadable(source, sourceFile.reason(), err);
    if (targetFile.failed()) return unreadable(target, targetFile.reason(), err);

    if (!difference.found()) {
        // Asked first because a refused source yields no record at all: tally.expected is 0, and
        // the subtraction in the other branch would wrap to a huge number.
        if (expected->refused())
            out.put("complete: the source gives no record length, and the conversion leaves its target empty\n");
        else
            out.format("complete: the target holds the sysop record and all %s user%s, as the conversion writes them\n",
                       grouped(tally.expected - 1).c_str(), tally.expected == 2 ? "" : "s");
        return kInspectFine;
    }
    out.put(difference.text());
    if (expected->refused()) out.put("the source gives no record length: the conversion leaves its target empty\n");
    // Takes the sysop record out of each count, so 11 expected records become 10 users. The tests
    // keep the unsigned counts from wrapping when that record is missing on a side. differing and
    // same never included it.
    if (tally.expected > 0) --tally.expected;
    if (tally.found > 0) --tally.found;
    if (tally.compared > 0) --tally.compared;
    if (sysopPassword)
        out.put(
            "the sysop record holds another password: the target was converted with another "
            "ZANTEX_SYSOP_PASSWORD\n");
    else if (sysopDiffers)
        out.put("the sysop record is not the one the conversion writes\n");
    putTally(out, tally);
    return kInspectFileError;
}

// ----- message bases

namespace {

// The inspector waits on nobody: a failed read of the export file is given up at once.
struct NoRetries {
    // Holds for the life of the object. The destructor turns the setting off again on each way out
    // of verifyExport, the early returns included.
    NoRetries() { fileRetrySetNeverAsk(true); }
    ~NoRetries() { fileRetrySetNeverAsk(false); }
    // A copy would turn the setting off at its own end, while the first object still needs it.
    NoRetries(const NoRetries&) = delete;
    NoRetries& operator=(const NoRetries&) = delete;
};

// How the next message of the target was found. Only Whole lets the reading go on: Cut means the
// file ran out, and after a Broken block count the start of the next message cannot be known.
enum class TargetMessage : uint8_t { Whole, Cut, Broken, End };

// The bytes that name a message: its number and its three texts (To, From, Subject).
bool sameMessage(const uint8_t* a, const uint8_t* b) {
    using msg::kLineText1, msg::kLineText2, msg::kLineText3, msg::kMessageNumber;
    static_assert(kLineText2.offset + kLineText2.width == kLineText3.offset, "From and Subject compared as one");
    // The texts around these fields are left out on purpose of the count: a message may differ in
    // its body and still be the source's.
    return std::memcmp(a + kMessageNumber.offset, b + kMessageNumber.offset, kMessageNumber.width) == 0 &&
           std::memcmp(a + kLineText1.offset, b + kLineText1.offset, kLineText1.width) == 0 &&
           std::memcmp(a + kLineText2.offset, b + kLineText2.offset, kLineText2.width + kLineText3.width) == 0;
}

// The line of a text that holds byte at, up to its line end: its start and length.
size_t lineAround(const uint8_t* text, size_t area, size_t at, size_t* length) {
    // Goes back to the byte behind the previous line end, or to the start of the text. With "|" as
    // the line end, byte 4 of "AB|CD|" gives start 3 and length 2.
    size_t start = at;
    while (start > 0 && text[start - 1] != kTextLineEnd) --start;
    // When at is itself a line end, the line it closes is the one shown. The length is then held
    // to kShownLine, so a difference far along a line may lie beyond the part shown.
    size_t end = at;
    while (end < area && text[end] != kTextLineEnd) ++end;
    *length = end - start < kShownLine ? end - start : kShownLine;
    return start;
}

void putTextDifference(Writer& w, const uint8_t* expected, const uint8_t* found, size_t area, size_t at) {
    // Finds where the expected text really stops, just behind its last line end; what follows in
    // the area is fill. Without any line end this comes to 0.
    size_t textLength = area;
    while (textLength > 0 && expected[textLength - 1] != kTextLineEnd) --textLength;
    // In the fill there is no expected line to quote, so only the line found there is shown.
    if (at >= textLength) {
        w.put("text after its last line: expected spaces, found ");
        size_t length = 0;
        const size_t start = lineAround(found, area, at, &length);
        putQuoted(w, found + start, length);
        return;
    }
    unsigned long line = 1;
    // Counts the line ends before the byte, starting at 1. A line end at the byte itself is not
    // counted, so it belongs to the line it closes.
    for (size_t i = 0; i < at; ++i) line += expected[i] == kTextLineEnd ? 1 : 0;
    size_t expectedLength = 0;
    const size_t start = lineAround(expected, area, at, &expectedLength);
    w.format("text line %lu: expected ", line);
    putQuoted(w, expected + start, expectedLength);
    w.put(", found ");
    // The found line from where the expected one starts.
    size_t end = start;
    while (end < area && found[end] != kTextLineEnd && end - start < kShownLine) ++end;
    putQuoted(w, found + start, end - start);
}

void putMessage(Writer& w, const uint8_t* message) {
    w.put("message number ");
    putJsonNumber(w, mbfSingleValue(message + msg::kMessageNumber.offset));
}

}  // namespace

int verifyExport(VerifyFile source, VerifyFile target, Writer& out, Writer& err) {
    ByteReader targetFile;
    // The source gets only the test here, because it is opened further down by the line reader and
    // not by a ByteReader.
    if (!isFileToRead(source.path, source.shown, err) || !openToRead(targetFile, target, err)) return kInspectUsage;
    runBegin();
    const NoRetries noRetries;
    TextReader reader;
    // The conversion's own reading: its line reader, opened as the conversion opens it.
    if (textOpen(source.path, plat::kModeReadDenyNone, &reader) != 0)
        return unreadable(source, outcomeReasonText(source.path, fileErrorTextFor(fileErrorState().code)), err);
    // These forms of new give null instead of throwing, so a shortage ends in a message and a
    // return value.
    std::unique_ptr<MessageBase> base(new (std::nothrow) MessageBase());
    std::unique_ptr<uint8_t[]> found(new (std::nothrow) uint8_t[kBlockSize + kTextAreaSize]);
    if (!base || !found) {
        // The reader does not close itself, so this way out has to do it.
        textClose(&reader);
        err.put("zantex-inspect: not enough memory\n");
        return kInspectUsage;
    }
    uint8_t header[kBlockSize];
    // Starts as the header of a new base; the counts are stored into it after the last message,
    // which gives the header of a finished run.
    fillNewBaseHeader(header);
    BaseCounts counts;
    uint8_t foundHeader[kBlockSize] = {};
    const uint32_t headerBytes = targetFile.read(foundHeader, kBlockSize);

    Tally tally{"message", "messages", "message"};
    Difference difference;
    // A read given up on ends the comparison: the source cannot say what the rest would be.
    bool sourceFailed = false;
    uint16_t failureCode = 0;
    // Without a whole header block no message can follow, so the target counts as ended while the
    // source is still read to its end for the counts.
    bool targetGoesOn = headerBytes == kBlockSize;
    for (unsigned long long n = 1;; ++n) {
        int32_t number = 0;
        const int16_t read = readExportRecord(&reader, base.get(), &number);
        if (read == -1) {
            sourceFailed = true;
            // Taken at the moment of failure, before further file calls such as textClose are
            // made.
            failureCode = fileErrorState().code;
            break;
        }
        const bool have = read == 1;
        // Every expected message is counted, also those the target lacks, because the header
        // comparison needs the totals of the full run.
        if (have) counts.add(number);
        TargetMessage state = TargetMessage::End;
        uint32_t got = 0;
        if (targetGoesOn) {
            got = targetFile.read(found.get(), kBlockSize);
            // The count includes the header block, so a message with text has at least 2. This
            // test also guards the subtraction below: a count of 0 minus 1u would wrap and ask for
            // an enormous read.
            if (got == kBlockSize && found[msg::kBlockCount.offset] < 2) {
                state = TargetMessage::Broken;
            } else if (got == kBlockSize) {
                // One block is already in the buffer, so a count of 5 leaves 4 blocks to read
                // behind it.
                const uint32_t rest = (found[msg::kBlockCount.offset] - 1u) * kBlockSize;
                const uint32_t more = targetFile.read(found.get() + kBlockSize, rest);
                got += more;
                state = more == rest ? TargetMessage::Whole : TargetMessage::Cut;
            } else if (got > 0) {
                state = TargetMessage::Cut;
            }
            // After anything but a whole message the target is not read again, and the later turns
            // see it as ended.
            targetGoesOn = state == TargetMessage::Whole;
        }
        // Both sides have to be at their end. If only one is, the other's messages still have to
        // be counted.
        if (!have && state == TargetMessage::End) break;
        if (have) ++tally.expected;
        if (state == TargetMessage::Whole) ++tally.found;
        if (state == TargetMessage::Cut) {
            tally.cutAt = n;
            // Includes the header block if that was whole, so it is the number of bytes behind the
            // previous message.
            tally.cutBytes = got;
        }
        const uint8_t* want = base->message();
        if (have && state == TargetMessage::Whole) {
            ++tally.compared;
            if (sameMessage(want, found.get())) ++tally.same;
            const size_t wantSize = size_t{want[msg::kBlockCount.offset]} * kBlockSize;
            const size_t foundSize = size_t{found[msg::kBlockCount.offset]} * kBlockSize;
            // Compares over the shorter size only. Both sizes come from the block count in the
            // header block, so messages of unequal size already differ there, before the shorter
            // one ends.
            const size_t at = firstDifferingByte(want, found.get(), wantSize < foundSize ? wantSize : foundSize);
            if (at == wantSize && wantSize == foundSize) continue;
            ++tally.differing;
            Writer* w = difference.first();
            if (w == nullptr) continue;
            w->format("first difference: message %llu, ", n);
            // The first block is the header and is explained by its fields; behind it comes text,
            // for which pointers, size and position are all moved back by one block.
            if (at < kBlockSize)
                putFieldDifference(*w, messageHeaderFields(), want, found.get(), at);
            else
                putTextDifference(*w, want + kBlockSize, found.get() + kBlockSize, wantSize - kBlockSize,
                                  at - kBlockSize);
            w->put('\n');
            continue;
        }
        // From here on one side lacks this message or the target's is not whole, so the two are
        // named and not compared byte for byte.
        Writer* w = difference.first();
        if (w == nullptr) continue;
        w->format("first difference: message %llu: expected ", n);
        if (have)
            putMessage(*w, want);
        else
            w->put("the end of the target");
        switch (state) {
        case TargetMessage::Whole:
            w->put(", found ");
            putMessage(*w, found.get());
            w->put('\n');
            break;
        case TargetMessage::Cut: w->format(", found %u bytes of a message\n", got); break;
        case TargetMessage::Broken:
            w->format(", found a block count of %u, which no message has\n", unsigned{found[msg::kBlockCount.offset]});
            break;
        case TargetMessage::End: w->put(", found the end of the target\n"); break;
        }
    }
    textClose(&reader);
    // The source's failure is reported first and ends the check, since what was compared so far
    // proves nothing about the rest.
    if (sourceFailed) return unreadable(source, outcomeReasonText(source.path, fileErrorTextFor(failureCode)), err);
    if (targetFile.failed()) return unreadable(target, targetFile.reason(), err);

    // The header block: the counts the run stores at its end.
    counts.store(header);
    // Stays empty when the header blocks agree. A difference in the header goes ahead of one in
    // the messages, because it lies earlier in the file.
    std::string first;
    if (headerBytes < kBlockSize) {
        first =
            "first difference: header: expected the header block, found " + std::to_string(headerBytes) + " bytes\n";
    } else if (const size_t at = firstDifferingByte(header, foundHeader, kBlockSize); at < kBlockSize) {
        TextSink sink;
        {
            // Lives in a block of its own: the text is read from the sink after the writer is
            // gone, and relies on the writer having handed over everything by then.
            Writer w(sink);
            // Positions before kBaseFill are named by the header's fields; from there on is fill,
            // shown as a bare byte with its position.
            w.put("first difference: header, ");
            if (at < msg::kBaseFill)
                putFieldDifference(w, baseHeaderFields(), header, foundHeader, at);
            else
                w.format("byte %zu: expected a space, found 0x%02X", at, unsigned{foundHeader[at]});
            w.put('\n');
        }
        first = sink.text;
    }
    // Both must hold, as the loop compared the messages only and knows nothing of the header.
    if (first.empty() && !difference.found()) {
        out.format("complete: the target holds all %s message%s, as the conversion writes them\n",
                   grouped(tally.expected).c_str(), tally.expected == 1 ? "" : "s");
        return kInspectFine;
    }
    out.put(first.empty() ? difference.text() : first);
    if (!first.empty()) {
        // Made anew because header already holds the final counts. A found header equal to this
        // one never had its counts stored, which a run does at its end.
        uint8_t created[kBlockSize];
        fillNewBaseHeader(created);
        out.put(std::memcmp(foundHeader, created, kBlockSize) == 0
                    ? "the header block is as a new base starts: the run that wrote the target did not finish\n"
                    : "the header block does not hold the counts the conversion stores\n");
    }
    // Printed after a header difference too, so the reader learns whether the messages themselves
    // are complete.
    putTally(out, tally);
    return kInspectFileError;
}
