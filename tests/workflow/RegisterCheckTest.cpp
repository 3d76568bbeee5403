/*
 * Tests CheckRegisters, which compares the simulated controller's parameter and frequency tables
 * with a reference register file named relative to the program folder. When they differ, it
 * rewrites each differing table word by word, logs the controller's state to a file named by time,
 * resets the firmware and reads the check words back. Results are observed through the debug
 * lines, the message boxes, the pause count, the page copies passed in and the controller's call
 * counts. The case table builds each reference from the controller's state with one change
 * applied. Separate tests cover short and unreadable references, lost writes, unread words and the
 * exact call order on a mock bridge.
 */
#include "updater/workflow/RegisterCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/InProcessBridge.h"
#include "platform/Paths.h"
#include "platform/VirtualClock.h"
#include "sim/SimController.h"
#include "tests/support/MockHidBridge.h"
#include "tests/support/UnreadableFiles.h"
#include "tests/workflow/ControllerTables.h"
#include "tests/workflow/SimFault.h"
#include "tests/workflow/WorkflowTestSupport.h"
#include "updater/workflow/ResultFiles.h"

namespace overta::workflow {
namespace {

using test::CapturedOutput;
using test::ScratchFolder;
using test::SeenBox;

constexpr const char* kReferenceName = "reference.chk";
constexpr const char* kLogName = "REGLOG-030405.chk";   // the virtual clock's 03:04:05

// Encodes the register file as a string, so it can be written to a file or compared with a file's
// contents.
std::string Bytes(const RegisterFile& file) {
    const RegisterFileBytes bytes = EncodeRegisterFile(file);
    return std::string(bytes.begin(), bytes.end());
}

// A controller of the 6100 family on the in-process bridge; the program
// folder is a scratch folder.
class RegisterCheckFixture : public ::testing::Test {
protected:
    RegisterCheckFixture() {
        device::HidDeviceRecord record;
        record.SetPath(controller.Collections().front().path);
        handle = bridge.OpenHIDDevice(record);
    }

    // The controller's memory as a register file, with its own check words.
    RegisterFile ControllerState() const { return test::ControllerTables(controller); }

    // Runs one check with the fixture's copies. The pause callback only counts its calls, so a
    // test can assert how many pauses the check asked for.
    bool Check(std::string referenceName = kReferenceName) {
        const RegisterCheckContext context{bridge,          handle, folder.Path(), std::move(referenceName),
                                           clock,           output.Output(),
                                           [this] { ++pauses; }};
        return CheckRegisters(context, RegisterCopies{parameters, frequencies, referenceCheckWords});
    }

    std::uint32_t Calls(sim::Operation operation) const { return controller.CallCount(operation); }

    device::InProcessBridge bridge{[] { return std::uint64_t{1000}; }};
    sim::SimController& controller = bridge.AddController(sim::ProfileByName("6100"));
    device::HidHandle handle = nullptr;
    platform::VirtualClock clock;
    ScratchFolder folder;
    CapturedOutput output;
    int pauses = 0;
    // The page copies.
    ParameterWordTable parameters;
    FrequencyTable frequencies;
    // Set to 0x0BAD so a test can tell whether the check overwrote them with the reference's check
    // words.
    ReferenceCheckWords referenceCheckWords{0x0BAD, 0x0BAD};
};

// Written means the reference file exists, Missing means a name is given with no file behind it,
// and Unnamed means the name is empty.
enum class Reference { Written, Missing, Unnamed };

struct CheckCase {
    const char* name;
    void (*change)(RegisterFile&);   // turns the controller's state into the reference
    Reference reference;
    // Whether that table must be rewritten on the controller; this fixes the expected write
    // counts.
    bool parameterRewrite;
    bool frequencyRewrite;
    std::vector<std::string> debug;
};

// The debug lines as the tool must write them, spelled out here rather than
// taken from the code under test.
const std::string kParamCrc = "[oVertaUpdate] ParamCRC Fail!\r\n";
const std::string kFreqCrc = "[oVertaUpdate] FreqCRC Fail!\r\n";
const std::string kFail = "[oVertaUpdate] Compare KVC6600 FW Param FAIL !\r\n";
const std::string kLogDone = "[oVertaUpdate] Write NG File Complete !\r\n";
const std::string kPass = "[oVertaUpdate] Compare KVC6600 FW Param PASS !\r\n";
const std::string kNotFound = "[oVertaUpdate] Compare File Not Found !\r\n";

// Each function below edits the reference. The ones that keep a table valid recompute its check
// word, so only the intended difference shows.
void Keep(RegisterFile&) {}
void ChangeParameterWord(RegisterFile& f) {
    f.parameters.words[10] ^= 0x0101;
    f.checkWords.parameter = f.parameters.CheckWord();
}
void ChangeFrequencyWord(RegisterFile& f) {
    f.frequencies.words[254] += 7;
    f.checkWords.frequency = f.frequencies.CheckWord();
}
void ChangeBothTables(RegisterFile& f) {
    ChangeParameterWord(f);
    ChangeFrequencyWord(f);
}
// The check words differ but every data word matches. No table is rewritten, yet both CRC lines,
// the log and the reset are expected.
void ChangeCheckWordsOnly(RegisterFile& f) {
    f.checkWords.parameter ^= 0x8000;
    f.checkWords.frequency ^= 0x0001;
}
// The data differ, but the check word still equals the controller's. No ParamCRC line appears, yet
// the table is still rewritten word by word.
void ChangeTableKeepCheckWord(RegisterFile& f) { f.parameters.words[0] += 1; }
// An all-zero table with the seed as its check word. It differs from the controller's table, so
// that table is rewritten.
void ZeroParameters(RegisterFile& f) {
    f.parameters.words.fill(0);
    f.checkWords.parameter = kTableCheckSeed;
}

class RegisterCheckCases : public RegisterCheckFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(RegisterCheckCases, RewritesOnlyWhatDiffersAndVerifiesIt) {
    const CheckCase& c = GetParam();
    const RegisterFile before = ControllerState();
    RegisterFile reference = before;
    c.change(reference);
    if (c.reference == Reference::Written) folder.Write(kReferenceName, Bytes(reference));

    // Unnamed passes an empty name; Missing passes a name with no file behind it.
    EXPECT_TRUE(Check(c.reference == Reference::Unnamed ? "" : kReferenceName));

    EXPECT_EQ(output.debug, c.debug);
    EXPECT_TRUE(output.boxes.empty());
    EXPECT_TRUE(output.log.empty()) << "the check writes nothing to the update log";
    EXPECT_EQ(pauses, 0);
    // The copies hold what was read from the controller, not the reference's values, even after a
    // rewrite.
    EXPECT_EQ(parameters, before.parameters) << "the page copy holds the controller's table as read";
    EXPECT_EQ(frequencies, before.frequencies);

    // A difference in check words alone also counts, which is why OnlyCheckWordsDiffer still logs
    // and resets.
    const bool differs = c.parameterRewrite || c.frequencyRewrite || !(reference.checkWords == before.checkWords);
    const bool compared = c.reference == Reference::Written;
    EXPECT_EQ(referenceCheckWords, compared ? reference.checkWords : (ReferenceCheckWords{0x0BAD, 0x0BAD}));
    // The 192 parameter writes are words 64 to 254 plus the check word. The 256 frequency writes
    // are the table's 255 data words plus its check word.
    EXPECT_EQ(Calls(sim::Operation::DevWriteParameter), c.parameterRewrite ? 192u : 0u);
    EXPECT_EQ(Calls(sim::Operation::DevWriteTableWord), c.frequencyRewrite ? 256u : 0u);
    // The firmware is reset once, and only when a reference was read and something differed.
    EXPECT_EQ(Calls(sim::Operation::ResetDevFirmware), compared && differs ? 1u : 0u);

    const RegisterFile after = ControllerState();
    EXPECT_EQ(after.parameters, c.parameterRewrite ? reference.parameters : before.parameters);
    EXPECT_EQ(after.frequencies, c.frequencyRewrite ? reference.frequencies : before.frequencies);
    if (c.parameterRewrite) {
        // The check word the controller holds after the rewrite equals TableCheckWord computed
        // over the reference's words.
        EXPECT_EQ(after.checkWords.parameter, TableCheckWord(reference.parameters.words));
    }
    if (c.frequencyRewrite) {
        EXPECT_EQ(after.checkWords.frequency, TableCheckWord(reference.frequencies.words));
    }

    if (compared && differs) {
        // The log holds the controller as it was, with the reference's check words.
        EXPECT_EQ(folder.Read(kLogName), Bytes(RegisterFile{before.parameters, before.frequencies, reference.checkWords}));
    } else {
        // When nothing was compared, or nothing differed, no log file is written.
        EXPECT_FALSE(folder.Exists(kLogName));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterCheckCases,
    ::testing::Values(
        CheckCase{"Matches", Keep, Reference::Written, false, false, {kPass}},
        CheckCase{"ParameterTableDiffers", ChangeParameterWord, Reference::Written, true, false, {kParamCrc, kFail, kLogDone}},
        CheckCase{"FrequencyTableDiffers", ChangeFrequencyWord, Reference::Written, false, true, {kFreqCrc, kFail, kLogDone}},
        CheckCase{"BothTablesDiffer", ChangeBothTables, Reference::Written, true, true, {kParamCrc, kFreqCrc, kFail, kLogDone}},
        CheckCase{"OnlyCheckWordsDiffer", ChangeCheckWordsOnly, Reference::Written, false, false, {kParamCrc, kFreqCrc, kFail, kLogDone}},
        CheckCase{"TableDiffersUnderEqualCheckWord", ChangeTableKeepCheckWord, Reference::Written, true, false, {kFail, kLogDone}},
        CheckCase{"AllZeroTableGetsTheSeed", ZeroParameters, Reference::Written, true, false, {kParamCrc, kFail, kLogDone}},
        CheckCase{"FileMissing", ChangeBothTables, Reference::Missing, false, false, {kNotFound}},
        CheckCase{"NoFileNamed", ChangeBothTables, Reference::Unnamed, false, false, {kNotFound}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut size is too short to decode, so the check fails with one error box before any write,
// reset or log.
TEST_F(RegisterCheckFixture, ShortReferenceIsRefusedBeforeAnythingIsWritten) {
    RegisterFile reference = ControllerState();
    ChangeBothTables(reference);
    const std::string full = Bytes(reference);
    // The sizes are empty, 1024 bytes and 1027 bytes, each short of the encoded file.
    for (std::size_t size : {std::size_t{0}, std::size_t{1024}, std::size_t{1027}}) {
        SCOPED_TRACE(size);
        output = CapturedOutput{};
        folder.Write(kReferenceName, full.substr(0, size));
        EXPECT_FALSE(Check());
        EXPECT_EQ(output.debug, std::vector<std::string>{std::string(kCompareFileShortLine)});
        EXPECT_EQ(output.boxes, (std::vector<SeenBox>{{std::string(kCompareFileShortText), "Error!",
                                                      platform::BoxIcon::Error, true}}));
        // The copy of the check words stays at 0x0BAD, because the refusal comes before anything
        // is taken from the file.
        EXPECT_EQ(referenceCheckWords, (ReferenceCheckWords{0x0BAD, 0x0BAD}));
    }
    EXPECT_EQ(Calls(sim::Operation::DevWriteParameter), 0u);
    EXPECT_EQ(Calls(sim::Operation::DevWriteTableWord), 0u);
    EXPECT_EQ(Calls(sim::Operation::ResetDevFirmware), 0u);
    EXPECT_FALSE(folder.Exists(kLogName));
}

// A reference that cannot be opened is not found (the check passes, nothing
// is written); one whose read fails part way is refused like a short file.
// Neither throws nor waits.
class RegisterCheckUnreadable : public RegisterCheckFixture,
                                public ::testing::WithParamInterface<overta::testing::UnreadableKind> {};

TEST_P(RegisterCheckUnreadable, ReferenceIsNotFoundOrRefused) {
    // Were it read, the check would pass with its own line.
    RegisterFile reference = ControllerState();
    ChangeBothTables(reference);
    // Each kind makes a file that either cannot be opened or fails part way through a read. Its
    // content would otherwise pass the check.
    const overta::testing::UnreadableFile file = overta::testing::MakeUnreadableFile(
        GetParam(), platform::PathFromUtf8(folder.Path()), ".chk", Bytes(reference));
    ASSERT_FALSE(HasFailure());
    // Kinds that this platform cannot produce are skipped.
    if (!file.skip.empty()) GTEST_SKIP() << file.skip;
    // The name is joined to the program folder, as the setting is; what lies
    // outside it is reached from there.
    const std::string up = "../../../../../../../../../../../../../../..";
    // A file inside the program folder is named by the rest of its path. Any other file is reached
    // by climbing to the root with enough '..' steps and then appending its absolute path.
    const std::string name =
        file.path.rfind(folder.Path(), 0) == 0 ? file.path.substr(folder.Path().size()) : up + file.path;
    // Only a read that fails part way counts as found. Such a file is refused like a short file,
    // and Check returns false.
    const bool found = GetParam().fails == overta::testing::Unreadable::AtRead;

    EXPECT_EQ(Check(name), !found);
    EXPECT_EQ(output.debug, std::vector<std::string>{found ? std::string(kCompareFileShortLine) : kNotFound});
    EXPECT_EQ(output.boxes.size(), found ? 1u : 0u);
    EXPECT_EQ(Calls(sim::Operation::DevWriteParameter), 0u);
    EXPECT_EQ(Calls(sim::Operation::ResetDevFirmware), 0u);
    EXPECT_FALSE(folder.Exists(kLogName));
    // When the helper made the file itself, the file must still hold what was written, so the
    // check is shown not to alter it.
    if (file.ours) {
        EXPECT_TRUE(file.intact());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RegisterCheckUnreadable, ::testing::ValuesIn(overta::testing::UnreadableKinds()),
                         overta::testing::UnreadableKindName);

TEST_F(RegisterCheckFixture, RewrittenParametersNotAcceptedFailWithTheBox) {
    const RegisterFile before = ControllerState();
    RegisterFile reference = before;
    // Word 64 changes and the reference's check word is recomputed to match, so only the parameter
    // table is rewritten.
    reference.parameters.words[0] ^= 0x00FF;   // word 64, the first one written
    reference.checkWords.parameter = reference.parameters.CheckWord();
    folder.Write(kReferenceName, Bytes(reference));
    // The first word write is lost: the words no longer add up to the check
    // word written, so the firmware falls back to its factory table.
    controller.InjectFault(test::MakeFault(sim::Fault::Kind::FailNext, sim::Operation::DevWriteParameter, 1));

    EXPECT_FALSE(Check());
    // The failed read-back adds a fourth debug line after the log is written, and the box reports
    // the failure as an error.
    EXPECT_EQ(output.debug, (std::vector<std::string>{kParamCrc, kFail, kLogDone, "[oVertaUpdate] Update Param1 Fail!\r\n"}));
    EXPECT_EQ(output.boxes, (std::vector<SeenBox>{{"Update Param Fail!\r\nPlease try again.", "Error!",
                                                  platform::BoxIcon::Error, true}}));
    // The controller does not end up holding the reference's words.
    EXPECT_NE(ControllerState().parameters, reference.parameters);
}

TEST_F(RegisterCheckFixture, RewrittenFrequenciesNotAcceptedFailWithTheBox) {
    RegisterFile reference = ControllerState();
    ChangeFrequencyWord(reference);
    folder.Write(kReferenceName, Bytes(reference));
    // Every frequency word write fails, so the frequency table never takes the reference's values.
    controller.InjectFault(test::MakeFault(sim::Fault::Kind::FailAlways, sim::Operation::DevWriteTableWord, 0));

    EXPECT_FALSE(Check());
    EXPECT_EQ(output.debug, (std::vector<std::string>{kFreqCrc, kFail, kLogDone, "[oVertaUpdate] Update Freq Fail!\r\n"}));
    EXPECT_EQ(output.boxes, (std::vector<SeenBox>{{"Update Param2 Fail!\r\nPlease try again.", "Error!",
                                                  platform::BoxIcon::Error, true}}));
}

TEST_F(RegisterCheckFixture, UnreadableCheckWordNeverPasses) {
    // The reference equals the controller, so only the unread check word can make a difference.
    folder.Write(kReferenceName, Bytes(ControllerState()));
    // Calls 1..191 read the words, call 192 the check word.
    controller.InjectFault(test::MakeFault(sim::Fault::Kind::FailFrom, sim::Operation::DevReadParameter, 192));

    EXPECT_TRUE(Check()) << "only a check word differs: logged and reset, nothing rewritten";
    // The ParamCRC line appears although the values match, because the unread check word counts as
    // different.
    EXPECT_EQ(output.debug, (std::vector<std::string>{kParamCrc, kFail, kLogDone}));
    EXPECT_EQ(Calls(sim::Operation::DevWriteParameter), 0u);
    // No data word is written, but the firmware is still reset once.
    EXPECT_EQ(Calls(sim::Operation::ResetDevFirmware), 1u);
}

// A data word the controller does not deliver: the copy holds what it held
// before, here the very value of the reference, so only the failed read can
// tell the table apart. The table counts as different and is rewritten; each
// unread parameter word is logged and paused on, and the check goes on.
struct UnreadWordCase {
    const char* name;
    sim::Operation read;      // its first call fails
    sim::Operation write;
    std::uint32_t rewrites;   // the table's data words and its check word
    // How many times the check calls the pause callback.
    int pauses;
    std::vector<std::string> debug;
};

class UnreadWordCases : public RegisterCheckFixture, public ::testing::WithParamInterface<UnreadWordCase> {};

TEST_P(UnreadWordCases, AnUnreadWordCountsAsDifferent) {
    const UnreadWordCase& c = GetParam();
    const RegisterFile state = ControllerState();
    folder.Write(kReferenceName, Bytes(state));
    // The copies are filled with the controller's tables before the check, so a failed read leaves
    // them equal to the reference.
    parameters = state.parameters;
    frequencies = state.frequencies;
    // Only the first call of that read operation fails.
    controller.InjectFault(test::MakeFault(sim::Fault::Kind::FailNext, c.read, 1));

    EXPECT_TRUE(Check()) << "the rewritten table's check word reads back right";
    EXPECT_EQ(pauses, c.pauses);
    EXPECT_EQ(output.debug, c.debug);
    EXPECT_EQ(Calls(c.write), c.rewrites);
    EXPECT_EQ(Calls(sim::Operation::ResetDevFirmware), 1u);
    // The rewrite writes the same values back, so the controller's data words end as they started.
    EXPECT_EQ(ControllerState().parameters.words, state.parameters.words);
    EXPECT_EQ(ControllerState().frequencies.words, state.frequencies.words);
}

INSTANTIATE_TEST_SUITE_P(
    RegisterCheck, UnreadWordCases,
    ::testing::Values(
        UnreadWordCase{"ParameterWord64", sim::Operation::DevReadParameter, sim::Operation::DevWriteParameter, 192, 1,
                       {"[oVertaUpdate] Load Parameter Fail !\r\n", kFail, kLogDone}},
        UnreadWordCase{"FrequencyWord0", sim::Operation::DevReadTableWord, sim::Operation::DevWriteTableWord, 256, 0,
                       {kFail, kLogDone}}),
    [](const ::testing::TestParamInfo<UnreadWordCase>& info) { return std::string(info.param.name); });

// The exact order of the repair, on a scripted controller whose memory
// follows its writes.
TEST(RegisterCheckOrder, WordsInIndexOrderThenCheckWordThenResetThenReadBack) {
    using ::testing::_;
    using ::testing::Return;
    // The mock answers parameter reads from memory, and only the check-word write changes memory.
    // The read-back after the reset therefore sees the check word that was written.
    testing::MockHidBridge bridge;
    const auto handle = reinterpret_cast<device::HidHandle>(0x20);
    std::array<std::uint16_t, 256> memory{};
    memory[kTableCheckIndex] = kTableCheckSeed;   // all-zero table, valid check word
    ON_CALL(bridge, DevReadParameter(handle, _, _)).WillByDefault([&](auto, int index, std::uint16_t* word) {
        *word = memory[static_cast<std::size_t>(index)];
        return 1;
    });
    ON_CALL(bridge, DevReadTableWord(handle, kFrequencyTableNumber, _, _))
        .WillByDefault([](auto, int, int index, std::uint16_t* word) {
            *word = index == kTableCheckIndex ? kTableCheckSeed : 0;
            return 1;
        });
    EXPECT_CALL(bridge, DevReadParameter(handle, _, _)).Times(::testing::AnyNumber());
    EXPECT_CALL(bridge, DevReadTableWord(handle, _, _, _)).Times(::testing::AnyNumber());
    EXPECT_CALL(bridge, DevWriteTableWord(_, _, _, _)).Times(0);
    {
        ::testing::InSequence order;
        EXPECT_CALL(bridge, DevWriteParameter(handle, 64, 5)).WillOnce(Return(1));
        // Words 65 to 254 stay zero, as in the reference, yet each one is written, because a
        // differing table is rewritten whole.
        for (int index = 65; index <= 254; ++index) {
            EXPECT_CALL(bridge, DevWriteParameter(handle, index, 0)).WillOnce(Return(1));
        }
        // 0xAA5A is the reference's check word. Writing it into memory makes the read-back after
        // the reset match.
        EXPECT_CALL(bridge, DevWriteParameter(handle, 255, 0xAA5A)).WillOnce([&](auto, int, std::uint16_t word) {
            memory[kTableCheckIndex] = word;
            return 1;
        });
        EXPECT_CALL(bridge, ResetDevFirmware(handle)).WillOnce(Return(1));
    }

    RegisterFile reference;
    // Only word 64 differs from the controller's all-zero table.
    reference.parameters.words[0] = 5;
    reference.checkWords = {0xAA5A, kTableCheckSeed};
    ScratchFolder folder;
    folder.Write(kReferenceName, Bytes(reference));
    platform::VirtualClock clock;
    CapturedOutput output;
    ParameterWordTable parameters;
    FrequencyTable frequencies;
    ReferenceCheckWords checkWords;
    // The pause callback is left empty; every read in this test succeeds.
    const RegisterCheckContext context{bridge, handle, folder.Path(), kReferenceName, clock, output.Output(), {}};
    // The check returns true because the check word read back equals the reference's.
    EXPECT_TRUE(CheckRegisters(context, RegisterCopies{parameters, frequencies, checkWords}));
}

}  // namespace
}  // namespace overta::workflow
