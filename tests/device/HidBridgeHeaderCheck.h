/* What HidBridgeHeaderCheck.c, a C translation unit, reports about the
 * device library's public header. */
#ifndef OVERTA_HIDBRIDGE_HEADER_CHECK_H
#define OVERTA_HIDBRIDGE_HEADER_CHECK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OvertaRecordLayout {
    size_t size, path, number1, number2, word1, word2;
} OvertaRecordLayout;

OvertaRecordLayout OvertaRecordLayoutAsC(void);

#ifdef __cplusplus
}
#endif

#endif
