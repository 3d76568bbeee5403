/*
 * Drives SimController, a simulated controller on a VirtualClock, through the calls a host makes:
 * reading its identity, entering its loader, erasing and downloading an image, checking the CRC
 * and resetting. Time moves only when a test advances clock.now, so the absence after a reset or
 * vanish ends exactly at absentMs, and Present, Mode and GetDevType are read around that edge.
 * Further groups cover injected faults, bus presence and departure listeners, the word tables and
 * memory blocks, and saving and loading the whole state as JSON.
 */
#include "sim/SimController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/FirmwareConvention.h"
#include "tests/sim/SimTestSupport.h"

namespace overta::sim {
namespace {

using test::EnterLoader;
using test::MakeImage;
using test::VirtualClock;
using test::WriteAll;

// Takes the text up to the first NUL, so the buffer must hold one; the callers zero it first.
std::string Text(const std::array<char, kDevTextSize>& buffer) { return std::string(buffer.data()); }

std::string ModelOf(SimController& c) {
    std::array<char, kDevTextSize> buffer{};
    // A failed call gives "<fail>", so the failure shows up in the text being compared.
    return c.GetDevModelName(buffer) ? Text(buffer) : std::string("<fail>");
}

std::string VersionOf(SimController& c) {
    std::array<char, kDevTextSize> buffer{};
    return c.GetDevVersionName(buffer) ? Text(buffer) : std::string("<fail>");
}

// Passes the code length in the unit the controller's loader counts in.
int CheckCrc(SimController& c, std::uint32_t rows, std::uint16_t crc) {
    const int loader = c.Profile().loaderTypeCode;
    // Loader 21 takes a 32-bit byte count through the Ex call, so 40 rows are passed as 1280.
    if (loader == 21) return c.DevIAPCheckBinaryCRCEx(rows * 32, crc);
    // Other loaders that count bytes get the byte count cast to 16 bits, so 2048 rows become 0;
    // the rest get the row count itself.
    if (CodeLengthUnitOf(loader) == CodeLengthUnit::Bytes)
        return c.DevIAPCheckBinaryCRC(static_cast<std::uint16_t>(rows * 32), crc);
    return c.DevIAPCheckBinaryCRC(static_cast<std::uint16_t>(rows), crc);
}

class EveryFamily : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryFamily, FreshControllerReportsItsFactoryFirmwareOrItsLoader) {
    VirtualClock clock;
    SimController c(ProfileByName(GetParam()), clock.Function());
    const SimProfile& p = c.Profile();
    ASSERT_TRUE(c.Present());
    // A profile with no factory code starts in its loader and has no firmware identity to report.
    if (p.factoryCodeRows == 0) {
        EXPECT_EQ(c.Mode(), ControllerMode::Loader);
        EXPECT_EQ(c.GetDevType(), p.loaderTypeCode);
        return;
    }
    EXPECT_EQ(c.Mode(), ControllerMode::Application);
    EXPECT_EQ(c.GetDevType(), p.applicationTypeCode);
    EXPECT_EQ(ModelOf(c), p.factoryFirmware.model);
    EXPECT_EQ(VersionOf(c), p.factoryFirmware.version);
    // The firmware CRC it reports is the CRC of the code in its flash.
    std::array<std::uint8_t, 15> verify{};
    ASSERT_TRUE(c.DevVerifyFirmware(verify));
    // Application type 5 puts its firmware CRC at bytes 6..7 of the verify reply, and every other
    // type at 12..13, high byte first.
    const std::size_t at = p.applicationTypeCode == 5 ? 6 : 12;
    const auto reported = static_cast<std::uint16_t>(verify[at] << 8 | verify[at + 1]);
    EXPECT_EQ(reported, c.RunningIdentity()->firmwareCrc);
    // The controller is still in application mode, so the check answers 0 even with the right CRC.
    EXPECT_EQ(CheckCrc(c, p.factoryCodeRows, reported), 0) << "the CRC check belongs to the loader";
}

TEST_P(EveryFamily, EraseResetAbsentThenLoader) {
    VirtualClock clock;
    SimController c(ProfileByName(GetParam()), clock.Function());
    const SimProfile& p = c.Profile();
    const auto sessionBefore = c.Session();
    // Invalidating the application and then resetting takes the controller off the bus and raises
    // its session counter by one.
    ASSERT_EQ(c.DevIAPInvalidAppInfo(), 1);
    ASSERT_EQ(c.DevMCUReset(), 1);
    EXPECT_FALSE(c.Present());
    EXPECT_EQ(c.Session(), sessionBefore + 1);
    EXPECT_EQ(c.GetDevType(), 0) << "nothing answers while off the bus";
    // The absence lasts exactly absentMs: one millisecond short the controller is still gone, and
    // at the full time it answers from its loader.
    clock.now += p.absentMs - 1;
    EXPECT_FALSE(c.Present());
    clock.now += 1;
    ASSERT_TRUE(c.Present());
    EXPECT_EQ(c.Mode(), ControllerMode::Loader);
    EXPECT_EQ(c.GetDevType(), p.loaderTypeCode);
    EXPECT_EQ(ModelOf(c), p.loaderModelText);
    EXPECT_EQ(c.DevIAPQueryLoaderReady(), 1);
}

TEST_P(EveryFamily, DownloadedImageComesBackWithItsOwnIdentity) {
    VirtualClock clock;
    SimController c(ProfileByName(GetParam()), clock.Function());
    EnterLoader(c, clock);
    // The controller must report the identity built into this image after it boots, not its
    // factory identity.
    FirmwareIdentity next;
    next.typeCode = static_cast<std::uint8_t>(c.Profile().applicationTypeCode);
    next.kernelVersion = 14;
    next.model = "NEW-" + c.Profile().family;
    next.version = "9.87-ZZ";
    next.parameterCrc = 0xBEEF;
    next.parameterVersion = 0x0207;
    const auto image = MakeImage(40, next);

    ASSERT_EQ(c.DevIAPQueryLoaderReady(), 1);
    ASSERT_EQ(c.DevIAPEraseFlash(), 1);
    ASSERT_TRUE(WriteAll(c, image));
    // A passing CRC check makes the downloaded code bootable, so the reset then brings it up in
    // application mode.
    ASSERT_EQ(CheckCrc(c, image.rows(), image.crc), 1);
    ASSERT_EQ(c.DevMCUReset(), 1);
    EXPECT_FALSE(c.Present());
    clock.now += c.Profile().absentMs;
    ASSERT_TRUE(c.Present());
    EXPECT_EQ(c.Mode(), ControllerMode::Application);
    EXPECT_EQ(c.GetDevType(), next.typeCode);
    EXPECT_EQ(ModelOf(c), next.model);
    EXPECT_EQ(VersionOf(c), next.version);
    std::array<std::uint8_t, kFirmwareInfoSize> info{};
    ASSERT_EQ(c.GetDevFirmwareInfo(info), 1);
    // The kernel version sits in byte 0; the parameter version 0x0207 is split, with its high byte
    // at 1 and its low byte at 4.
    EXPECT_EQ(info[0], 14);
    EXPECT_EQ(info[1], 2);
    EXPECT_EQ(info[4], 7);
    // The parameter CRC 0xBEEF comes back as the 16-bit sum of the high-byte-first words at bytes
    // 5..6 and 2..3, so any split between the two passes.
    EXPECT_EQ(((info[5] << 8 | info[6]) + (info[2] << 8 | info[3])) & 0xFFFF, 0xBEEF);
}

INSTANTIATE_TEST_SUITE_P(Profiles, EveryFamily, ::testing::ValuesIn(ProfileNames()));

TEST(SimControllerLoader, RefusesWhatALoaderMustRefuse) {
    VirtualClock clock;
    SimController c(ProfileByName("6810"), clock.Function());
    FirmwareIdentity id{10, 12, 0, 0, 0, "P6810-8350", "5.13"};
    const auto image = MakeImage(8, id);
    // The first record supplies the page, block, data and checksum that every write below reuses.
    const auto& r = image.records[0];

    // In application mode the loader operations do nothing.
    EXPECT_EQ(c.DevIAPEraseFlash(), 0);
    // While the application runs, loader operations answer 0.
    EXPECT_EQ(c.DevIAPWriteBlock(r.page, r.block, 32, r.Checksum(), r.data), 0);
    EnterLoader(c, clock);
    // No write before the erase.
    EXPECT_EQ(c.DevIAPWriteBlock(r.page, r.block, 32, r.Checksum(), r.data), 0);
    ASSERT_EQ(c.DevIAPEraseFlash(), 1);
    // After the erase the flash map holds no rows at all.
    EXPECT_TRUE(c.Flash().empty());
    // Checksum byte off by one, length 0 and length 33 are refused; nothing lands.
    EXPECT_EQ(c.DevIAPWriteBlock(r.page, r.block, 32, static_cast<std::uint8_t>(r.Checksum() + 1), r.data), 0);
    EXPECT_EQ(c.DevIAPWriteBlock(r.page, r.block, 0, r.Checksum(), r.data), 0);
    EXPECT_EQ(c.DevIAPWriteBlock(r.page, r.block, 33, r.Checksum(), r.data), 0);
    EXPECT_TRUE(c.Flash().empty());
    // A short record fills only its length; the rest of the row stays erased.
    ASSERT_EQ(c.DevIAPWriteBlock(1, 2, 5, r.Checksum(), r.data), 1);
    const FlashRow& row = c.Flash().at(FlashRowIndex(1, 2));
    EXPECT_TRUE(std::equal(r.data.begin(), r.data.begin() + 5, row.begin()));
    EXPECT_EQ(row[5], 0xFF);  // erased flash reads 0xFF
    EXPECT_EQ(row[31], 0xFF);
}

TEST(SimControllerLoader, CrcMismatchLeavesTheControllerInItsLoader) {
    VirtualClock clock;
    SimController c(ProfileByName("3410"), clock.Function());
    EnterLoader(c, clock);
    FirmwareIdentity id{11, 13, 0, 0, 0, "P3410-8350", "5.30"};
    auto image = MakeImage(20, id);
    ASSERT_EQ(c.DevIAPEraseFlash(), 1);
    ASSERT_TRUE(WriteAll(c, image));
    // A CRC that differs in one bit is refused.
    EXPECT_EQ(CheckCrc(c, image.rows(), static_cast<std::uint16_t>(image.crc ^ 1)), 0);
    // One row short of the code area: a different CRC as well.
    EXPECT_EQ(CheckCrc(c, image.rows() - 3, image.crc), 0);
    // The failed checks leave the application invalid, so the reset brings back the loader and its
    // type code 7.
    EXPECT_FALSE(c.ApplicationValid());
    c.DevMCUReset();
    clock.now += c.Profile().absentMs;
    ASSERT_TRUE(c.Present());
    EXPECT_EQ(c.Mode(), ControllerMode::Loader);
    EXPECT_EQ(c.GetDevType(), 7);
}

TEST(SimControllerLoader, ContainerLengthZeroMeans65536Bytes) {
    VirtualClock clock;
    SimController c(ProfileByName("6600"), clock.Function());
    EnterLoader(c, clock);
    FirmwareIdentity id{5, 1, 0, 0, 0, "LYRAS6600", "2.02"};
    const auto image = MakeImage(2046, id);  // 2048 rows in all
    ASSERT_EQ(c.DevIAPEraseFlash(), 1);
    ASSERT_TRUE(WriteAll(c, image));
    // 2048 rows of 32 bytes are 65536 bytes, which a 16-bit length can carry only as 0, and the
    // loader of this profile reads 0 that way.
    EXPECT_EQ(c.DevIAPCheckBinaryCRC(0, image.crc), 1);
}

TEST(SimControllerLoader, LockKeyGuardsInvalidation) {
    VirtualClock clock;
    SimProfile p = ProfileByName("6800");
    // A copy of the profile with a lock key makes DevIAPInvalidAppInfo need DevIAPSetLockKey
    // first.
    p.lockKey = "K3Y";
    SimController c(p, clock.Function());
    EXPECT_EQ(c.DevIAPInvalidAppInfo(), 0);
    // A prefix of the key is refused and leaves invalidation locked.
    EXPECT_EQ(c.DevIAPSetLockKey("K3"), 0);
    EXPECT_EQ(c.DevIAPInvalidAppInfo(), 0);
    EXPECT_EQ(c.DevIAPSetLockKey("K3Y"), 1);
    EXPECT_EQ(c.DevIAPInvalidAppInfo(), 1);
    // The key lasts until the next boot.
    c.DevMCUReset();
    clock.now += p.absentMs;
    ASSERT_TRUE(c.Present());
    EXPECT_EQ(c.DevIAPInvalidAppInfo(), 0);
}

TEST(SimControllerLoader, InvalidatedButUnchangedFirmwareStaysInLoaderUntilChecked) {
    VirtualClock clock;
    SimController c(ProfileByName("6820"), clock.Function());
    EnterLoader(c, clock);
    ASSERT_EQ(c.Mode(), ControllerMode::Loader);
    // The factory code is still in flash; a passing check revalidates it.
    const auto identity = c.FlashIdentity();
    ASSERT_TRUE(identity.has_value());
    ASSERT_EQ(CheckCrc(c, c.Profile().factoryCodeRows, identity->firmwareCrc), 1);
    c.DevMCUReset();
    clock.now += c.Profile().absentMs;
    // After the passing check and a boot it answers as its application again.
    EXPECT_EQ(c.GetDevType(), 12);
}

// --- Faults ---

struct FaultCase {
    const char* name;
    Fault fault;
    std::vector<int> expected;  // results of successive GetDevType calls
};

class FaultKinds : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultKinds, CountsCallsOfTheNamedOperation) {
    VirtualClock clock;
    SimController c(ProfileByName("6810"), clock.Function());
    c.InjectFault(GetParam().fault);
    std::vector<int> got;
    for (std::size_t i = 0; i < GetParam().expected.size(); ++i) {
        got.push_back(c.GetDevType());
        // After a vanish the query answers 0 only because the controller is gone, not because of
        // the fault.
        EXPECT_EQ(c.DevIAPQuerySupport(), c.Present() ? 1 : 0) << "other operations are not affected";
    }
    EXPECT_EQ(got, GetParam().expected);
}

// Each fault names GetDevType, and 10 is what the 6810 answers normally. FailNext 2 fails calls 1
// and 2, FailFrom 3 fails call 3 and every call after it, and VanishAt 2 with no return time takes
// the controller away at call 2 for good.
INSTANTIATE_TEST_SUITE_P(
    Table, FaultKinds,
    ::testing::Values(
        FaultCase{"always", {Fault::Kind::FailAlways, Operation::GetDevType, 0, {}, 0}, {0, 0, 0, 0}},
        FaultCase{"next2", {Fault::Kind::FailNext, Operation::GetDevType, 2, {}, 0}, {0, 0, 10, 10}},
        FaultCase{"from3", {Fault::Kind::FailFrom, Operation::GetDevType, 3, {}, 0}, {10, 10, 0, 0, 0}},
        FaultCase{"vanish2never", {Fault::Kind::VanishAt, Operation::GetDevType, 2, std::nullopt, 0}, {10, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimControllerFaults, AnyOperationFaultCountsEveryCall) {
    VirtualClock clock;
    SimController c(ProfileByName("6810"), clock.Function());
    // With no operation named, the fault counts calls of every operation: the query uses up the
    // first failure and the first GetDevType the second.
    c.InjectFault({Fault::Kind::FailNext, std::nullopt, 2, {}, 0});
    EXPECT_EQ(c.DevIAPQuerySupport(), 0);
    EXPECT_EQ(c.GetDevType(), 0);
    EXPECT_EQ(c.GetDevType(), 10);
    // ClearFaults drops the injected faults, so the FailAlways that follows stands alone and lasts
    // until the next clear.
    c.ClearFaults();
    c.InjectFault({Fault::Kind::FailAlways, std::nullopt, 0, {}, 0});
    EXPECT_EQ(c.DevIAPQuerySupport(), 0);
    c.ClearFaults();
    EXPECT_EQ(c.DevIAPQuerySupport(), 1);
}

TEST(SimControllerFaults, VanishAtTheHundredthRecordAndReturnInLoader) {
    VirtualClock clock;
    SimController c(ProfileByName("6810"), clock.Function());
    EnterLoader(c, clock);
    FirmwareIdentity id{10, 12, 0, 0, 0, "P6810-8350", "5.13"};
    const auto image = MakeImage(150, id);
    ASSERT_EQ(c.DevIAPEraseFlash(), 1);
    // The 100th write fails and takes the controller away for 2000 ms.
    c.InjectFault({Fault::Kind::VanishAt, Operation::DevIAPWriteBlock, 100, 2000, 0});
    int written = 0;
    for (const auto& r : image.records) {
        if (!c.DevIAPWriteBlock(r.page, r.block, 32, r.Checksum(), r.data)) break;
        ++written;
    }
    // Writes 1 to 99 landed, and the loop stopped at the 100th.
    EXPECT_EQ(written, 99);
    EXPECT_EQ(c.Flash().size(), 99u) << "what was written before the loss stays";
    EXPECT_FALSE(c.Present());
    clock.now += 1999;
    EXPECT_FALSE(c.Present());
    clock.now += 1;
    ASSERT_TRUE(c.Present());
    // The download broke off after the erase, so the controller returns in its loader.
    EXPECT_EQ(c.Mode(), ControllerMode::Loader);
}

TEST(SimControllerFaults, StayInLoaderAfterADownloadOnce) {
    VirtualClock clock;
    SimController c(ProfileByName("8620"), clock.Function());
    // StayInLoader is used up by the first reset after a passing download.
    c.InjectFault({Fault::Kind::StayInLoader, std::nullopt, 0, {}, 0});
    // A reset out of application mode does not use it up.
    c.DevMCUReset();
    clock.now += c.Profile().absentMs;
    ASSERT_EQ(c.Mode(), ControllerMode::Application);
    EnterLoader(c, clock);
    FirmwareIdentity id{18, 13, 0, 0, 0, "P8620-8350", "1.09"};
    const auto image = MakeImage(10, id);
    ASSERT_EQ(c.DevIAPEraseFlash(), 1);
    ASSERT_TRUE(WriteAll(c, image));
    ASSERT_EQ(CheckCrc(c, image.rows(), image.crc), 1);
    c.DevMCUReset();
    clock.now += c.Profile().absentMs;
    EXPECT_EQ(c.Mode(), ControllerMode::Loader);
    // The first boot after the download stays in the loader (type 3), and the second one runs the
    // new image.
    EXPECT_EQ(c.GetDevType(), 3);
    c.DevMCUReset();
    clock.now += c.Profile().absentMs;
    EXPECT_EQ(c.Mode(), ControllerMode::Application);
    EXPECT_EQ(VersionOf(c), "1.09");
}

TEST(SimControllerBus, UnplugPlugAndDepartureListeners) {
    VirtualClock clock;
    SimController c(ProfileByName("3400"), clock.Function());
    int departures = 0;
    // RemoveDepartureListener takes the id returned here.
    const int id = c.AddDepartureListener([&] { ++departures; });
    c.Unplug();
    EXPECT_FALSE(c.Present());
    clock.now += 100000;
    EXPECT_FALSE(c.Present()) << "unplugged stays away";
    c.Unplug();
    EXPECT_EQ(departures, 1) << "leaving twice is one departure";
    c.Plug();
    EXPECT_TRUE(c.Present());
    // Reset counts as a departure of its own.
    c.Reset();
    EXPECT_EQ(departures, 2);
    c.RemoveDepartureListener(id);
    clock.now += c.Profile().absentMs;
    // With the listener removed, the departure caused by DevMCUReset is not counted.
    c.DevMCUReset();
    EXPECT_EQ(departures, 2);
}

// A controller pulled off the bus comes back as it would boot: in its
// application when that is valid, in its loader after an erase, or not at
// all until it is plugged in again.
TEST(SimControllerBus, VanishComesBackAsItBootsOrNever) {
    VirtualClock clock;
    SimController c(ProfileByName("6800"), clock.Function());
    int departures = 0;
    c.AddDepartureListener([&] { ++departures; });
    // Vanish takes a return delay in milliseconds and calls the listeners at once.
    c.Vanish(std::uint64_t{2000});
    EXPECT_EQ(departures, 1);
    clock.now += 1999;
    EXPECT_FALSE(c.Present());
    clock.now += 1;
    ASSERT_TRUE(c.Present());
    EXPECT_EQ(c.Mode(), ControllerMode::Application);

    EnterLoader(c, clock);
    ASSERT_EQ(c.DevIAPEraseFlash(), 1);
    c.Vanish(std::uint64_t{500});
    clock.now += 500;
    ASSERT_TRUE(c.Present());
    EXPECT_EQ(c.Mode(), ControllerMode::Loader) << "an erased controller boots into its loader";

    // With no return time the controller stays away until Plug, however much time passes.
    c.Vanish(std::nullopt);
    clock.now += 10000000;
    EXPECT_FALSE(c.Present());
    EXPECT_EQ(departures, 4) << "three vanishes and the reset into the loader";
    c.Plug();
    EXPECT_TRUE(c.Present());
    EXPECT_EQ(c.Mode(), ControllerMode::Loader);
}

TEST(SimControllerBus, EachCollectionIsAPathOfItsOwn) {
    VirtualClock clock;
    // The third argument is the instance name, which appears in every collection path.
    SimController c(ProfileByName("6810"), clock.Function(), "line1");
    const auto collections = c.Collections();
    // Six collections are expected, numbered col01 to col06 in their paths, each with the family
    // name at characters 20..23 of its text.
    ASSERT_EQ(collections.size(), 6u);
    for (std::size_t i = 0; i < collections.size(); ++i) {
        EXPECT_NE(collections[i].path.find("&col0" + std::to_string(i + 1)), std::string::npos) << collections[i].path;
        EXPECT_NE(collections[i].path.find("line1"), std::string::npos);
        EXPECT_NE(collections[i].path.find("vid_04e7&pid_006a"), std::string::npos);
        EXPECT_EQ(collections[i].text.substr(20, 4), "6810");
    }
}

// --- Memory ---

TEST(SimControllerMemory, ParameterResetRestoresFactoryTableOnlyWhenItsCheckWordIsWrong) {
    VirtualClock clock;
    SimController c(ProfileByName("6100"), clock.Function());
    std::uint16_t check = 0;
    // Word 255 is the parameter table's check word; it is kept to compare once the factory table
    // comes back.
    ASSERT_EQ(c.DevReadParameter(255, check), 1);
    const std::uint16_t factory100 = c.ParameterWord(100);

    // Rewriting the table with its matching check word survives a restart.
    std::uint32_t sum = 0xAA55;
    for (int i = 64; i <= 254; ++i) {
        ASSERT_EQ(c.DevWriteParameter(i, static_cast<std::uint16_t>(i * 3)), 1);
        sum += static_cast<std::uint32_t>(i * 3);
    }
    // The check word is 0xAA55 plus words 64..254 cut to 16 bits, here the sum of i * 3 for i from
    // 64 to 254.
    ASSERT_EQ(c.DevWriteParameter(255, static_cast<std::uint16_t>(sum)), 1);
    // ResetDevFirmware restarts the firmware, which keeps the table because its check word
    // matches, so word 100 now reads 300.
    ASSERT_EQ(c.ResetDevFirmware(), 1);
    EXPECT_EQ(c.ParameterWord(100), 300);

    // A check word bumped by one makes the firmware fall back to its defaults.
    std::uint16_t v = 0;
    ASSERT_EQ(c.DevReadParameter(255, v), 1);
    ASSERT_EQ(c.DevWriteParameter(255, static_cast<std::uint16_t>(v + 1)), 1);
    ASSERT_EQ(c.ResetDevFirmware(), 1);
    EXPECT_EQ(c.ParameterWord(100), factory100);
    EXPECT_EQ(c.ParameterWord(255), check);
}

TEST(SimControllerMemory, WordTablesRefuseOtherTablesAndIndices) {
    VirtualClock clock;
    SimController c(ProfileByName("6810"), clock.Function());
    std::uint16_t w = 0;
    // Table 122 is the frequency table, as the FrequencyWord read below shows; table 121 is
    // refused.
    EXPECT_EQ(c.DevReadTableWord(122, 255, w), 1);
    EXPECT_EQ(c.DevReadTableWord(121, 0, w), 0);
    // Parameter indices outside 0..255 are refused.
    EXPECT_EQ(c.DevReadParameter(256, w), 0);
    EXPECT_EQ(c.DevReadParameter(-1, w), 0);
    EXPECT_EQ(c.DevWriteTableWord(122, 7, 0x1234), 1);
    EXPECT_EQ(c.FrequencyWord(7), 0x1234);
}

TEST(SimControllerMemory, UpdateRecordAndBarcodeBlock) {
    VirtualClock clock;
    SimController c(ProfileByName("6800"), clock.Function());
    std::array<std::uint8_t, kUpdateRecordSize> record{};
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i + 1);
    ASSERT_EQ(c.DevWriteUpdateRecord(record), 1);
    EXPECT_EQ(c.UpdateRecord(), record);
    // The loader keeps the update record as well.
    EnterLoader(c, clock);
    // Changing one byte and writing again in loader mode shows that the loader accepts the record
    // too.
    record[45] = 0xFF;
    EXPECT_EQ(c.DevWriteUpdateRecord(record), 1);
    EXPECT_EQ(c.UpdateRecord()[45], 0xFF);

    SimController d(ProfileByName("6810"), clock.Function());
    std::array<std::uint8_t, 64> barcode{};
    ASSERT_EQ(d.DevGetBarcodeInfo(barcode), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(barcode.data())), "SN6810-000001");
    std::array<std::uint8_t, 64> saved{};
    saved.fill('Z');
    // DevSaveBarcodeInfo takes at most 60 bytes of the 64-byte block, so 61 bytes are refused.
    EXPECT_EQ(d.DevSaveBarcodeInfo(std::span<const std::uint8_t>(saved.data(), 61)), 0);
    ASSERT_EQ(d.DevSaveBarcodeInfo(std::span<const std::uint8_t>(saved.data(), 60)), 1);
    EXPECT_EQ(d.Barcode()[59], 'Z');
    EXPECT_EQ(d.Barcode()[60], 0) << "bytes 60..63 are never written";
}

TEST(SimControllerMemory, SectionsNeedTheParameterWriteMode) {
    VirtualClock clock;
    SimController c(ProfileByName("6820"), clock.Function());
    std::array<std::uint8_t, 16> data{};
    data.fill(0xA5);
    // Section writes are refused until working mode 0x8001 is set.
    EXPECT_EQ(c.KV8350WriteSection(1, 100, data, 1), 0);
    ASSERT_EQ(c.KV8350SetWorkingMode(0x8001), 1);
    EXPECT_EQ(c.KV8350WriteSection(1, 100, data, 1), 1);
    EXPECT_EQ(c.Section(1)[100], 0xA5);
    // 16 bytes from offset 2040 would end at 2056, past the 2048 bytes of section 1, so the write
    // is refused.
    EXPECT_EQ(c.KV8350WriteSection(1, 2040, data, 1), 0) << "past the end";
    // There is no section 3.
    EXPECT_EQ(c.KV8350WriteSection(3, 0, data, 1), 0);
    std::vector<std::uint8_t> buffer(600);
    EXPECT_EQ(c.KV8350ReadSection(0, 0, buffer), 512) << "a read is cut at the section's end";
    EXPECT_EQ(c.KV8350ReadSection(0, 512, buffer), 0);

    SimController plain(ProfileByName("6800"), clock.Function());
    EXPECT_EQ(plain.KV8350ReadSection(0, 0, buffer), 0) << "no analog front end, no sections";
}

// --- State ---

TEST(SimControllerState, SaveLoadRoundTrip) {
    VirtualClock clock;
    SimController c(ProfileByName("6810"), clock.Function(), "bench2");
    c.DevWriteParameter(70, 0x4242);
    c.DevWriteTableWord(122, 3, 0x1111);
    c.KV8350SetWorkingMode(0x8001);
    std::array<std::uint8_t, 4> four{1, 2, 3, 4};
    c.KV8350WriteSection(2, 0, four, 1);
    // The fault and the half-written flash are both part of the saved state.
    c.InjectFault({Fault::Kind::FailFrom, Operation::DevResetDAC, 5, {}, 0});
    EnterLoader(c, clock);
    c.DevIAPEraseFlash();
    const auto image = MakeImage(12, FirmwareIdentity{10, 12, 0, 0, 0, "X", "Y"});
    // Half a download.
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& r = image.records[i];
        ASSERT_EQ(c.DevIAPWriteBlock(r.page, r.block, 32, r.Checksum(), r.data), 1);
    }
    // Reset starts an absence and 200 ms of it pass before saving, so the saved state holds the
    // time that remains.
    c.Reset();
    clock.now += 200;  // part of the absence is over
    const nlohmann::json saved = c.SaveState();

    VirtualClock other;
    other.now = 5;
    SimController d(ProfileByName("6810"), other.Function());
    // The state goes through its text form into a controller whose clock reads another time, so
    // the absence must be kept as time remaining, not as a clock reading.
    ASSERT_TRUE(d.LoadState(nlohmann::json::parse(saved.dump())));
    EXPECT_EQ(d.SaveState(), saved);
    EXPECT_EQ(d.Instance(), "bench2");
    EXPECT_EQ(d.Flash(), c.Flash());
    EXPECT_FALSE(d.Present()) << "the rest of the absence is kept";
    // On the new clock only the remaining absentMs - 200 must pass.
    other.now += c.Profile().absentMs - 200;
    ASSERT_TRUE(d.Present());
    EXPECT_EQ(d.Mode(), ControllerMode::Loader);
    EXPECT_EQ(d.Section(2)[3], 4);
    EXPECT_EQ(d.Faults().size(), 1u);
}

TEST(SimControllerState, MalformedOrForeignStateChangesNothing) {
    VirtualClock clock;
    SimController c(ProfileByName("6810"), clock.Function());
    const nlohmann::json good = c.SaveState();
    c.DevWriteParameter(70, 0x7777);
    // Each bad state below must leave this state, with its 0x7777 write, untouched.
    const nlohmann::json before = c.SaveState();

    nlohmann::json badRow = good;
    badRow["flash"]["0"] = "zz";
    nlohmann::json badSection = good;
    badSection["sections"][1] = "00";
    nlohmann::json missing = good;
    missing.erase("parameters");
    // A state saved by another profile counts as foreign and is refused.
    SimController other(ProfileByName("3400"), clock.Function());
    const nlohmann::json foreign = other.SaveState();
    // Numbers a 16-, 32- or 64-bit field cannot hold: refused, never cast.
    nlohmann::json hugeWord = good;
    hugeWord["parameters"][3] = 1e64;
    nlohmann::json negativeWord = good;
    negativeWord["frequencies"][0] = -1;
    nlohmann::json wideWord = good;
    wideWord["parameters"][0] = 65536;
    nlohmann::json shortTable = good;
    shortTable["parameters"].erase(0);
    nlohmann::json fractionalCounter = good;
    fractionalCounter["counters"]["dacResets"] = 2.5;
    nlohmann::json hugeCounter = good;
    hugeCounter["counters"]["firmwareResets"] = 4294967296ull;
    nlohmann::json negativeWait = good;
    negativeWait["absentRemainingMs"] = -5;

    for (const auto& state : {badRow, badSection, missing, foreign, nlohmann::json(42), hugeWord, negativeWord, wideWord,
                              shortTable, fractionalCounter, hugeCounter, negativeWait}) {
        // A state is refused as a whole: SaveState afterwards equals the state before, so nothing
        // is applied in part.
        EXPECT_FALSE(c.LoadState(state));
        EXPECT_EQ(c.SaveState(), before);
    }
}

}  // namespace
}  // namespace overta::sim
