/*
 * overta/hidbridge.h -- the device library's C interface.
 *
 * This header is the whole contract between the oVerta tools (oVertaUpdate,
 * oVerta8350Suite) and a device library: a shared object that reaches the
 * touch controllers of one family over USB HID. A controller maker implements
 * every function declared here, builds a Linux shared object, and a station
 * points the tools at it:
 *
 *     OVERTA_DEVICE=lib:/opt/maker/lib/libmaker_hidbridge.so oVertaUpdate ...
 *
 * The tools open the library with dlopen(RTLD_NOW | RTLD_LOCAL), call
 * HidBridgeInterfaceVersion() first and refuse a library whose answer is not
 * OVERTA_HIDBRIDGE_INTERFACE_VERSION, then resolve every function of
 * OVERTA_HIDBRIDGE_FUNCTIONS by name. A library that lacks any of them is
 * refused as a whole (the tools then see no controller and say why once); no
 * operation is optional. The library stays loaded until the process ends.
 *
 * Plain C99, no C++ type crosses it. All integers are fixed-width; multi-byte
 * values in memory are in the host's byte order (little-endian on every
 * platform the tools run on).
 *
 * ---------------------------------------------------------------------------
 * Conventions every function keeps
 * ---------------------------------------------------------------------------
 * Results. Every function returning int32_t returns nonzero on success and 0
 *   on failure, unless its own comment says otherwise (GetDevType returns a
 *   type code, KV8350ReadSection the number of bytes read, the enumerations
 *   the number of devices offered). A failure carries no reason: the tools
 *   report what they were doing. Nothing may throw, abort or exit.
 *
 * Handles. OvertaHidHandle is opaque; NULL means "no device". A handle stays
 *   valid until CloseHIDDevice, whatever happens to its controller: when the
 *   controller resets or leaves the bus the handle goes dead, every later call
 *   on it fails, the removal handler (SetRemovalHandler) is told once, and the
 *   caller still closes it. A stale or unknown handle must fail, never crash.
 *   The library owns whatever stands behind a handle and frees it in
 *   CloseHIDDevice.
 *
 * Buffers. The caller owns every buffer and pointer it passes; the library
 *   never keeps one after the call returns (report handler contexts excepted,
 *   see RegisterReportHandler). Where no length is passed the size is fixed
 *   and named below (OVERTA_HIDBRIDGE_*_BYTES); the library reads or writes
 *   exactly that many bytes and never more. Text buffers are always
 *   NUL-terminated on success.
 *
 * Threads. The tools call the library from one thread at a time (not always
 *   the same thread); a library need not be re-entrant for one process. Two
 *   processes may hold the same controller at once (the update tool keeps its
 *   handle while the uniformity tool runs), so a library must not take the
 *   device exclusively. Callbacks:
 *     - enumeration callbacks run inside the enumeration call, on the caller's
 *       thread;
 *     - report handlers and the removal handler may run on a thread of the
 *       library; they only store what they get and must not call back into
 *       the library (except that a report handler may unregister itself).
 *
 * Enumeration. An enumeration calls its callback once per HID collection of
 *   every present device it lists (each collection has its own path) and stops
 *   at the first device the callback takes (returns 1; 0 passes). It returns
 *   the number of devices offered, 0 when none was found. The two "known"
 *   enumerations list the devices the library knows by itself;
 *   EnumerateHidDevices lists every device with the given ids. The strings
 *   passed to a callback are valid only during that callback.
 *
 * Reports. A report handler registered with (code1, code2) receives the input
 *   reports whose byte 2 equals code1 and whose byte 3 equals code2 (code2
 *   0xFF matches any byte 3), each OVERTA_HIDBRIDGE_REPORT_BYTES long, in
 *   arrival order. UnregisterReportHandler returns only after a call of that
 *   handler in progress on another thread has returned, so the caller may free
 *   the handler's context right afterwards.
 */
#ifndef OVERTA_HIDBRIDGE_H
#define OVERTA_HIDBRIDGE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interface this header describes. Raised whenever a declaration or a
 * rule above changes in a way an existing library would get wrong. */
#define OVERTA_HIDBRIDGE_INTERFACE_VERSION 1

/* A library exports exactly the functions below; build it with
 * -fvisibility=hidden and let this macro mark them. */
#if defined(OVERTA_HIDBRIDGE_BUILDING_LIBRARY)
#define OVERTA_HIDBRIDGE_API __attribute__((visibility("default")))
#else
#define OVERTA_HIDBRIDGE_API
#endif

/* Fixed sizes of the buffers that travel without a length. */
#define OVERTA_HIDBRIDGE_REPORT_BYTES 64          /* an input report */
#define OVERTA_HIDBRIDGE_TEXT_BYTES 64            /* model, type, version, device string */
#define OVERTA_HIDBRIDGE_INTERFACE_INFO_BYTES 16  /* GetDevInterfaceInfo's record */
#define OVERTA_HIDBRIDGE_IAP_BLOCK_BYTES 32       /* DevIAPWriteBlock's data */
#define OVERTA_HIDBRIDGE_UPDATE_RECORD_BYTES 52   /* DevWriteUpdateRecord's record */
#define OVERTA_HIDBRIDGE_FREQ_REPLY_BYTES 64      /* KV8350SelectFreqIndex's reply */

/* The record of one enumerated device, filled by the tools from an
 * enumeration callback's arguments and passed by value to OpenHIDDevice and
 * GetDevType. 524 bytes, no padding:
 *   bytes   0..511  path     device path, NUL-terminated text
 *   bytes 512..515  number1  value 1 of the enumeration callback
 *   bytes 516..519  number2  value 2 of the enumeration callback
 *   bytes 520..521  word1    word 1 of EnumerateKnownHidDevicesEx's callback
 *   bytes 522..523  word2    word 2 of EnumerateKnownHidDevicesEx's callback
 * What the numbers and words mean is the library's own choice; the tools only
 * hand them back. */
#define OVERTA_HIDBRIDGE_PATH_BYTES 512
#define OVERTA_HIDBRIDGE_RECORD_BYTES 524

typedef struct OvertaHidDeviceRecord {
    char path[OVERTA_HIDBRIDGE_PATH_BYTES];
    uint32_t number1;
    uint32_t number2;
    uint16_t word1;
    uint16_t word2;
} OvertaHidDeviceRecord;

typedef struct OvertaHidDevice* OvertaHidHandle;

/* A report handler registration; 0 means none. */
typedef uintptr_t OvertaReportRegistration;

/* EnumerateHidDevices, EnumerateKnownHidDevices: return 1 to take the device
 * (the enumeration stops), 0 to pass. */
typedef int32_t (*OvertaEnumerateCallback)(void* context, const char* devicePath, const char* text,
                                           uint32_t value1, uint32_t value2);
/* EnumerateKnownHidDevicesEx: as above plus word 1 and word 2. */
typedef int32_t (*OvertaEnumerateKnownCallback)(void* context, const char* devicePath, const char* text,
                                                uint32_t value1, uint32_t value2, uint16_t word1, uint16_t word2);
/* An input report: `report` holds `length` bytes (OVERTA_HIDBRIDGE_REPORT_BYTES),
 * valid during the call. `reserved` is 0. */
typedef void (*OvertaReportHandler)(void* context, uintptr_t reserved, const uint8_t* report, size_t length);
/* An open handle's controller went away (reset, unplug): told once per
 * handle, possibly on a library thread, never for a handle the caller closed. */
typedef void (*OvertaRemovalHandler)(void* context, OvertaHidHandle handle);

/* ---- The interface itself ---- */

/* Returns OVERTA_HIDBRIDGE_INTERFACE_VERSION as the library was built with.
 * Called first, before anything else; must not touch any device. */
OVERTA_HIDBRIDGE_API uint32_t HidBridgeInterfaceVersion(void);

/* One removal handler per process; a new call replaces the old one, a NULL
 * handler removes it. Returns nonzero; 0 when the new handler could not be
 * taken (the old one then stays; removing one never fails). Once it returns,
 * the old handler is not called any more: a call of it in progress on a
 * library thread has returned, so the caller may free its context next. */
OVERTA_HIDBRIDGE_API int32_t SetRemovalHandler(void* context, OvertaRemovalHandler handler);

/* ---- Discovery ---- */

/* Every present device with these ids. Returns the number offered. */
OVERTA_HIDBRIDGE_API int32_t EnumerateHidDevices(uint16_t vendorId, uint16_t productId, void* context,
                                                 OvertaEnumerateCallback callback);
/* The devices the library knows, with word 1 and word 2. Returns the number offered. */
OVERTA_HIDBRIDGE_API int32_t EnumerateKnownHidDevicesEx(void* context, OvertaEnumerateKnownCallback callback);
/* The devices the library knows. Returns the number offered. */
OVERTA_HIDBRIDGE_API int32_t EnumerateKnownHidDevices(void* context, OvertaEnumerateCallback callback);
/* Opens the device at record.path. Returns a handle, NULL on failure. */
OVERTA_HIDBRIDGE_API OvertaHidHandle OpenHIDDevice(OvertaHidDeviceRecord record);
/* Closes and frees the handle (dead or alive); later calls on it fail. */
OVERTA_HIDBRIDGE_API int32_t CloseHIDDevice(OvertaHidHandle handle);
/* Returns the controller's type code (-1, or 1..21), 0 on failure. */
OVERTA_HIDBRIDGE_API int32_t GetDevType(OvertaHidHandle handle, OvertaHidDeviceRecord record);
/* Calls `handler` with `context` for every matching input report on this
 * handle until unregistered or closed. Returns the registration, 0 on failure. */
OVERTA_HIDBRIDGE_API OvertaReportRegistration RegisterReportHandler(OvertaHidHandle handle, uint8_t code1,
                                                                    uint8_t code2, void* context,
                                                                    OvertaReportHandler handler);
/* Ends a registration; see "Reports" above for when it returns. */
OVERTA_HIDBRIDGE_API int32_t UnregisterReportHandler(OvertaHidHandle handle, OvertaReportRegistration registration);

/* ---- Identity: text buffers are OVERTA_HIDBRIDGE_TEXT_BYTES ---- */

OVERTA_HIDBRIDGE_API int32_t GetDevModelName(OvertaHidHandle handle, char* buffer);
OVERTA_HIDBRIDGE_API int32_t GetDevTypeName(OvertaHidHandle handle, char* buffer);
OVERTA_HIDBRIDGE_API int32_t GetDevVersionName(OvertaHidHandle handle, char* buffer);
/* The model text by `selector` (1 as the tools call it). */
OVERTA_HIDBRIDGE_API int32_t GetDevModelNameEx(OvertaHidHandle handle, char* buffer, int32_t selector);
/* The device string number `index` (8 as the tools call it). */
OVERTA_HIDBRIDGE_API int32_t GetDevString(OvertaHidHandle handle, int32_t index, char* buffer);
/* Fills OVERTA_HIDBRIDGE_INTERFACE_INFO_BYTES: byte 1 touch support, byte 10
 * host interface (1 USB, 2 UART, 3 I2C). */
OVERTA_HIDBRIDGE_API int32_t GetDevInterfaceInfo(OvertaHidHandle handle, uint8_t* record);
/* Seven single bytes of firmware information; a NULL pointer is skipped. */
OVERTA_HIDBRIDGE_API int32_t GetDevFirmwareInfo(OvertaHidHandle handle, uint8_t* b1, uint8_t* b2, uint8_t* b3,
                                                uint8_t* b4, uint8_t* b5, uint8_t* b6, uint8_t* b7);
/* Fills `length` bytes (15 as the tools call it). */
OVERTA_HIDBRIDGE_API int32_t DevVerifyFirmware(OvertaHidHandle handle, uint8_t* buffer, int32_t length);
/* Sends *flag and stores the controller's answer in *flag. */
OVERTA_HIDBRIDGE_API int32_t SetDevModeFlag(OvertaHidHandle handle, uint8_t* flag);
/* Nonzero when the controller has an in-application-programming loader. */
OVERTA_HIDBRIDGE_API int32_t DevIAPQuerySupport(OvertaHidHandle handle);
OVERTA_HIDBRIDGE_API int32_t DevIAPQueryVersion(OvertaHidHandle handle, uint8_t* major, uint8_t* minor);

/* ---- Loader ---- */

/* Nonzero when the loader is ready for an erase and record writes. */
OVERTA_HIDBRIDGE_API int32_t DevIAPQueryLoaderReady(OvertaHidHandle handle);
OVERTA_HIDBRIDGE_API int32_t DevIAPEraseFlash(OvertaHidHandle handle);
OVERTA_HIDBRIDGE_API int32_t DevIAPInvalidAppInfo(OvertaHidHandle handle);
/* `key` holds `length` bytes (no NUL needed). */
OVERTA_HIDBRIDGE_API int32_t DevIAPSetLockKey(OvertaHidHandle handle, const char* key, int32_t length);
/* Writes one flash record: `data` holds OVERTA_HIDBRIDGE_IAP_BLOCK_BYTES, of
 * which `length` count. Nonzero when the controller accepted it. */
OVERTA_HIDBRIDGE_API int32_t DevIAPWriteBlock(OvertaHidHandle handle, uint8_t page, uint8_t block, uint8_t length,
                                              uint8_t checksum, const uint8_t* data);
/* Nonzero when the loader's check of the written code matches `crc`. */
OVERTA_HIDBRIDGE_API int32_t DevIAPCheckBinaryCRC(OvertaHidHandle handle, uint16_t codeLength, uint16_t crc);
OVERTA_HIDBRIDGE_API int32_t DevIAPCheckBinaryCRCEx(OvertaHidHandle handle, uint32_t value, uint16_t crc);
/* Resets the controller: it leaves the bus, the handle goes dead. */
OVERTA_HIDBRIDGE_API int32_t DevMCUReset(OvertaHidHandle handle);

/* ---- Maintenance ---- */

OVERTA_HIDBRIDGE_API int32_t SetDevReportMode(OvertaHidHandle handle, uint8_t mode);
OVERTA_HIDBRIDGE_API int32_t ResetDevFirmware(OvertaHidHandle handle);
OVERTA_HIDBRIDGE_API int32_t DevResetAutoCalibration(OvertaHidHandle handle);
OVERTA_HIDBRIDGE_API int32_t DevResetDAC(OvertaHidHandle handle);
/* `record` holds OVERTA_HIDBRIDGE_UPDATE_RECORD_BYTES. */
OVERTA_HIDBRIDGE_API int32_t DevWriteUpdateRecord(OvertaHidHandle handle, const uint8_t* record);
/* Fills at most `length` bytes (64 as the tools call it). */
OVERTA_HIDBRIDGE_API int32_t DevGetBarcodeInfo(OvertaHidHandle handle, uint8_t* buffer, int32_t length);
/* Stores `length` bytes (60 as the tools call it). */
OVERTA_HIDBRIDGE_API int32_t DevSaveBarcodeInfo(OvertaHidHandle handle, const uint8_t* buffer, int32_t length);
OVERTA_HIDBRIDGE_API int32_t DevReadParameter(OvertaHidHandle handle, int32_t index, uint16_t* word);
OVERTA_HIDBRIDGE_API int32_t DevWriteParameter(OvertaHidHandle handle, int32_t index, uint16_t word);
OVERTA_HIDBRIDGE_API int32_t DevReadTableWord(OvertaHidHandle handle, int32_t table, int32_t index, uint16_t* word);
OVERTA_HIDBRIDGE_API int32_t DevWriteTableWord(OvertaHidHandle handle, int32_t table, int32_t index, uint16_t word);

/* ---- Analog front end ---- */

OVERTA_HIDBRIDGE_API int32_t KV8350SetWorkingMode(OvertaHidHandle handle, uint16_t mode);
/* Reads `length` bytes of `chip`'s registers from `address` into `buffer`. */
OVERTA_HIDBRIDGE_API int32_t KV8350ReadRegister(OvertaHidHandle handle, uint8_t chip, uint16_t address,
                                                uint16_t length, uint8_t* buffer);
OVERTA_HIDBRIDGE_API int32_t KV8350WriteRegister(OvertaHidHandle handle, uint8_t chip, uint16_t address,
                                                 uint16_t length, const uint8_t* data);
/* Returns the number of bytes read into `buffer` (at most `length`), 0 on failure. */
OVERTA_HIDBRIDGE_API int32_t KV8350ReadSection(OvertaHidHandle handle, uint8_t section, uint16_t offset,
                                               uint16_t length, uint8_t* buffer);
/* `flag` 1: store the section in the controller's non-volatile memory. */
OVERTA_HIDBRIDGE_API int32_t KV8350WriteSection(OvertaHidHandle handle, uint8_t section, uint16_t offset,
                                                uint16_t length, const uint8_t* data, int32_t flag);
OVERTA_HIDBRIDGE_API int32_t KV8350TriggerScan(OvertaHidHandle handle, uint8_t selector1, uint8_t selector2);
/* Stores the controller's status byte in *status (may be NULL). */
OVERTA_HIDBRIDGE_API int32_t KV8350SetFrequency(OvertaHidHandle handle, uint8_t code, uint8_t* status);
OVERTA_HIDBRIDGE_API int32_t KV8350SoftRestart(OvertaHidHandle handle, uint16_t mode);
OVERTA_HIDBRIDGE_API int32_t KV8350RunCalibration4(OvertaHidHandle handle, int32_t mode);
/* Fills OVERTA_HIDBRIDGE_FREQ_REPLY_BYTES of `reply`. */
OVERTA_HIDBRIDGE_API int32_t KV8350SelectFreqIndex(OvertaHidHandle handle, uint8_t* reply, int32_t index);
/* Asks for raw data; it arrives as input reports (see RegisterReportHandler). */
OVERTA_HIDBRIDGE_API int32_t KV8350RequestRawData(OvertaHidHandle handle, int32_t kind);
OVERTA_HIDBRIDGE_API int32_t KV8350SetAutoFrequency(OvertaHidHandle handle, int32_t on);

/* Every symbol a library exports, in one list: X(name) for each. The tools'
 * loader resolves exactly these. */
#define OVERTA_HIDBRIDGE_FUNCTIONS(X)                                                                  \
    X(HidBridgeInterfaceVersion)                                                                       \
    X(SetRemovalHandler)                                                                               \
    X(EnumerateHidDevices) X(EnumerateKnownHidDevicesEx) X(EnumerateKnownHidDevices) X(OpenHIDDevice) \
    X(CloseHIDDevice) X(GetDevType) X(RegisterReportHandler) X(UnregisterReportHandler)               \
    X(GetDevModelName) X(GetDevTypeName) X(GetDevVersionName) X(GetDevModelNameEx) X(GetDevString)    \
    X(GetDevInterfaceInfo) X(GetDevFirmwareInfo) X(DevVerifyFirmware) X(SetDevModeFlag)               \
    X(DevIAPQuerySupport) X(DevIAPQueryVersion)                                                        \
    X(DevIAPQueryLoaderReady) X(DevIAPEraseFlash) X(DevIAPInvalidAppInfo) X(DevIAPSetLockKey)         \
    X(DevIAPWriteBlock) X(DevIAPCheckBinaryCRC) X(DevIAPCheckBinaryCRCEx) X(DevMCUReset)              \
    X(SetDevReportMode) X(ResetDevFirmware) X(DevResetAutoCalibration) X(DevResetDAC)                 \
    X(DevWriteUpdateRecord) X(DevGetBarcodeInfo) X(DevSaveBarcodeInfo) X(DevReadParameter)            \
    X(DevWriteParameter) X(DevReadTableWord) X(DevWriteTableWord)                                      \
    X(KV8350SetWorkingMode) X(KV8350ReadRegister) X(KV8350WriteRegister) X(KV8350ReadSection)         \
    X(KV8350WriteSection) X(KV8350TriggerScan) X(KV8350SetFrequency) X(KV8350SoftRestart)             \
    X(KV8350RunCalibration4) X(KV8350SelectFreqIndex) X(KV8350RequestRawData) X(KV8350SetAutoFrequency)

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* OVERTA_HIDBRIDGE_H */
