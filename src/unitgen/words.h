#pragma once
// The characters of Pascal words live in platform/words.h, where the text's markup reads them too.
#include "platform/words.h"
