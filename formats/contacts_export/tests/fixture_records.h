// Hand-made records with the values that are hard to carry: every field
// filled, empty ones, texts longer than a backup holds, characters outside
// the BMP, lone surrogates, line breaks of every kind, pictures and other
// streams, dates with and without a time of day, and none.
#pragma once

#include <vector>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export::testing {

ContactBook FixtureBook();

}  // namespace kelvo::contacts_export::testing
