// The BGI header of the DOS stand-in, which the Windows program may not include.
#pragma once
