// The job journal's reader, given any bytes as a journal, read in the boot
// that wrote it and in a later one: it refuses them with a reason, or reads
// them into a point the records support (whole records up to a torn tail
// shorter than one, a frame in doubt only where frames may have gone), and
// never reads past the bytes.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_targets.h"
#include "journal/boot_identity.h"
#include "journal/journal_format.h"
#include "journal/journal_reader.h"

namespace {

void check(const host::JournalFile& j, std::string_view bytes) {
    using Found = host::JournalFile::Found;
    if (j.found == Found::none) {
        fuzz_check(bytes.empty(), "only an empty journal is none");
        return;
    }
    if (j.found == Found::refused) {
        fuzz_check(!j.refusal.empty() && j.refusal.find('\n') == std::string::npos,
                   "a refusal has a one-line reason");
        return;
    }
    const host::DecodedStart start = host::decode_journal_start(bytes);
    fuzz_check(start.fault == host::DecodedStart::Fault::none, "a readable journal has a good head");
    fuzz_check(j.whole_bytes + j.torn_bytes == bytes.size(), "every byte is a record or the torn tail");
    fuzz_check(j.whole_bytes == start.length + j.tally.records * host::journal_record_bytes,
               "the records follow the head, each whole");
    fuzz_check(j.torn_bytes < host::journal_record_bytes, "a torn tail is less than a record");
    fuzz_check(j.torn_bytes == 0 || !j.same_boot, "a torn tail only in a later boot");
    for (std::uint64_t i = 0; i < j.tally.records; ++i)
        fuzz_check(host::decode_record(bytes, start.length + i * host::journal_record_bytes, i).has_value(),
                   "every record counted checks");
    const std::uint64_t done = host::frames_done(j.tally, j.same_boot);
    fuzz_check(done <= j.tally.whole, "no frame done that did not leave whole");
    if (const auto doubt = host::frame_in_doubt(j.tally, j.same_boot)) {
        fuzz_check(*doubt == done + 1, "the frame in doubt is the one after those done");
        fuzz_check(*doubt <= std::max({j.tally.may_go, j.tally.goes, j.tally.whole}),
                   "a frame in doubt was allowed to go");
    }
    (void)host::frame_reached_text(j);
}

}  // namespace

int fuzz_journal_reader(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The boot that began the journal (a later record may say another went
    // on with it), and one that is neither.
    const host::DecodedStart start = host::decode_journal_start(bytes);
    const std::string own = start.fault == host::DecodedStart::Fault::none ? start.head.boot : std::string();
    for (bool same_boot : {true, false}) {
        if (same_boot && own.empty()) continue;
        const std::string boot = same_boot ? own : own + "-later";
        host::set_boot_identity_source([&boot] { return boot; });
        check(host::read_journal_bytes(bytes, "fuzz.journal"), bytes);
    }
    host::set_boot_identity_source({});
    return 0;
}
