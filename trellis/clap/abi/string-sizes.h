/* Fixed text field sizes used across the ABI (including the terminating zero). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
   CLAP_NAME_SIZE = 256,
   CLAP_PATH_SIZE = 1024,
};

#ifdef __cplusplus
}
#endif
