// Format constants: see format_constants.h. Never change these values.
#include "crypto/format_constants.h"

const char kCheckText[18] = "ZRK:check-text:01";
const char kHeaderSuffix[7] = "<HDR>?";

