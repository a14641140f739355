/* JPEG coding of interleaved RGB over libjpeg with an error manager that returns
   through setjmp instead of exiting. The setjmp frames live only in this C file, and no
   object between setjmp and longjmp needs destruction; libjpeg's own memory is released
   by jpeg_destroy_* on every path. Warnings (damaged or truncated data) count as errors,
   so a stream that decodes only partly is reported instead of filled with grey. */
#include "ijl_codec.h"

#include <setjmp.h>
#include <stddef.h>
#include <stdio.h>

#include <jpeglib.h>
#include <jerror.h>

#include "ijl_status.h"

struct ZvErrorMgr {
  struct jpeg_error_mgr pub;
  jmp_buf jump;
  int code;
};

static void zvErrorExit(j_common_ptr cinfo) {
  struct ZvErrorMgr* err = (struct ZvErrorMgr*)cinfo->err;
  if (err->code == 0) err->code = (err->pub.msg_code == JERR_OUT_OF_MEMORY) ? ZV_IJL_ERR_MEMORY : ZV_IJL_ERR_CORRUPT;
  longjmp(err->jump, 1);
}

static void zvEmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0) { /* a warning: the data is damaged */
    struct ZvErrorMgr* err = (struct ZvErrorMgr*)cinfo->err;
    if (err->code == 0) err->code = ZV_IJL_ERR_CORRUPT;
    longjmp(err->jump, 1);
  }
}

static void zvOutputMessage(j_common_ptr cinfo) { (void)cinfo; /* silent */ }

static void zvInitErrors(struct ZvErrorMgr* err) {
  jpeg_std_error(&err->pub);
  err->pub.error_exit = zvErrorExit;
  err->pub.emit_message = zvEmitMessage;
  err->pub.output_message = zvOutputMessage;
  err->code = 0;
}

/* Destination manager over the caller's fixed buffer: running out of room is an error. */
/* libjpeg asks for more room as soon as the buffer is full, even when the stream has
   just ended; a small spill area answers that request, and any byte that actually lands
   in it means the caller's buffer was too small. */
#define ZV_SPILL_BYTES 64
struct ZvFixedDest {
  struct jpeg_destination_mgr pub;
  unsigned char* buffer;
  size_t capacity;
  int spilling;
  unsigned char spill[ZV_SPILL_BYTES];
};

static void zvDestInit(j_compress_ptr cinfo) {
  struct ZvFixedDest* d = (struct ZvFixedDest*)cinfo->dest;
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = d->capacity;
  d->spilling = 0;
}

static boolean zvDestFull(j_compress_ptr cinfo) {
  struct ZvFixedDest* d = (struct ZvFixedDest*)cinfo->dest;
  struct ZvErrorMgr* err = (struct ZvErrorMgr*)cinfo->err;
  if (!d->spilling) {
    d->spilling = 1;
    d->pub.next_output_byte = d->spill;
    d->pub.free_in_buffer = ZV_SPILL_BYTES;
    return TRUE;
  }
  err->code = ZV_IJL_ERR_BUFFER_TOO_SMALL;
  longjmp(err->jump, 1);
  return FALSE;
}

static void zvDestTerm(j_compress_ptr cinfo) { (void)cinfo; }

int zvJpegEncodeRgb(const unsigned char* pixels, int width, int height, int64_t rowBytes, int jpegColour,
                    int subsampling, int quality, unsigned char* out, int64_t capacity, int64_t* written) {
  struct jpeg_compress_struct cinfo;
  struct ZvErrorMgr err;
  struct ZvFixedDest dest;
  zvInitErrors(&err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return err.code != 0 ? err.code : ZV_IJL_ERR_CORRUPT;
  }
  jpeg_create_compress(&cinfo);
  dest.pub.init_destination = zvDestInit;
  dest.pub.empty_output_buffer = zvDestFull;
  dest.pub.term_destination = zvDestTerm;
  dest.buffer = out;
  dest.capacity = (size_t)capacity;
  cinfo.dest = &dest.pub;

  cinfo.image_width = (JDIMENSION)width;
  cinfo.image_height = (JDIMENSION)height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (jpegColour == 1) {
    /* RGB coding: every component at full resolution (chroma subsampling has no meaning) */
    jpeg_set_colorspace(&cinfo, JCS_RGB);
  } else {
    cinfo.comp_info[0].h_samp_factor = (subsampling == 0) ? 1 : 2;
    cinfo.comp_info[0].v_samp_factor = (subsampling == 2) ? 2 : 1;
    cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
  }
  jpeg_set_quality(&cinfo, quality, TRUE);
  /* the accurate integer DCT: bit-identical results on every processor */
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = (JSAMPROW)(pixels + (ptrdiff_t)cinfo.next_scanline * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  if (dest.spilling && dest.pub.free_in_buffer != ZV_SPILL_BYTES) {
    jpeg_destroy_compress(&cinfo);
    return ZV_IJL_ERR_BUFFER_TOO_SMALL;
  }
  *written = dest.spilling ? (int64_t)dest.capacity : (int64_t)(dest.capacity - dest.pub.free_in_buffer);
  jpeg_destroy_compress(&cinfo);
  return 0;
}

int zvJpegReadHeader(const unsigned char* in, int64_t size, int* width, int* height, int* components,
                     int* jpegColour, int* subsampling) {
  struct jpeg_decompress_struct cinfo;
  struct ZvErrorMgr err;
  zvInitErrors(&err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return err.code != 0 ? err.code : ZV_IJL_ERR_CORRUPT;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, in, (unsigned long)size);
  jpeg_read_header(&cinfo, TRUE);
  *width = (int)cinfo.image_width;
  *height = (int)cinfo.image_height;
  *components = cinfo.num_components;
  *jpegColour = (cinfo.jpeg_color_space == JCS_RGB) ? 1 : 0;
  {
    const int h = cinfo.comp_info[0].h_samp_factor, v = cinfo.comp_info[0].v_samp_factor;
    int s = -1;
    if (cinfo.num_components == 1 || (h == 1 && v == 1))
      s = 0;
    else if (h == 2 && v == 1)
      s = 1;
    else if (h == 2 && v == 2)
      s = 2;
    *subsampling = s;
  }
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

int zvJpegDecodeRgb(const unsigned char* in, int64_t size, int jpegColour, unsigned char* pixels, int width,
                    int height, int64_t rowBytes) {
  struct jpeg_decompress_struct cinfo;
  struct ZvErrorMgr err;
  zvInitErrors(&err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return err.code != 0 ? err.code : ZV_IJL_ERR_CORRUPT;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, in, (unsigned long)size);
  jpeg_read_header(&cinfo, TRUE);
  if ((int)cinfo.image_width != width || (int)cinfo.image_height != height) {
    jpeg_destroy_decompress(&cinfo);
    return ZV_IJL_ERR_SIZE_MISMATCH;
  }
  if (cinfo.num_components == 3 && jpegColour == 1) cinfo.jpeg_color_space = JCS_RGB;
  if (cinfo.num_components == 3 && jpegColour == 0) cinfo.jpeg_color_space = JCS_YCbCr;
  if (cinfo.num_components != 1 && cinfo.num_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return ZV_IJL_ERR_UNSUPPORTED;
  }
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = (JSAMPROW)(pixels + (ptrdiff_t)cinfo.output_scanline * rowBytes);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}
