// A header of the host, which no program may include.
#pragma once
