/* Status values shared by the C codec and the ijl* calls (the IJLERR values of ijl.h). */
#ifndef ZV_IJL_STATUS_H
#define ZV_IJL_STATUS_H

#define ZV_IJL_ERR_BUFFER_TOO_SMALL (-5)
#define ZV_IJL_ERR_CORRUPT (-6)
#define ZV_IJL_ERR_SIZE_MISMATCH (-7)
#define ZV_IJL_ERR_MEMORY (-8)
#define ZV_IJL_ERR_UNSUPPORTED (-4)

#endif
