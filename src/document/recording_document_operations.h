#pragma once

#include "document_operations.h"
