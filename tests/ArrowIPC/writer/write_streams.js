// Writes the Arrow IPC streams the reader's tests read, with the apache-arrow
// package (an Arrow implementation independent of ours). Usage:
//   node write_streams.js OUTPUT_DIRECTORY
// Each stream holds the columns the driver reads, one per supported type.
'use strict';

const fs = require('fs');
const path = require('path');
const arrow = require('apache-arrow');

const out = process.argv[2];
if (!out) {
  console.error('usage: node write_streams.js OUTPUT_DIRECTORY');
  process.exit(2);
}

const bytes = (text) => new TextEncoder().encode(text);

// Values of each type for rows 0..2; a null in the middle row when asked.
function columns(withNulls) {
  const pick = (values) => (withNulls ? [values[0], null, values[2]] : values);
  return {
    b: arrow.vectorFromArray(pick([true, false, true]), new arrow.Bool()),
    i8: arrow.vectorFromArray(pick([-128, 0, 127]), new arrow.Int8()),
    i16: arrow.vectorFromArray(pick([-32768, 1, 32767]), new arrow.Int16()),
    i32: arrow.vectorFromArray(pick([-2147483648, 2, 2147483647]), new arrow.Int32()),
    i64: arrow.vectorFromArray(pick([-9223372036854775808n, 3n, 9223372036854775807n]), new arrow.Int64()),
    f32: arrow.vectorFromArray(pick([1.5, -0.25, 3.0e38]), new arrow.Float32()),
    f64: arrow.vectorFromArray(pick([2.5, -1e-300, 1.7976931348623157e308]), new arrow.Float64()),
    s: arrow.vectorFromArray(pick(['', 'zwölf', 'x'.repeat(300)]), new arrow.Utf8()),
    bin: arrow.vectorFromArray(pick([bytes(''), bytes('\u0001\u0002'), bytes('abc')]), new arrow.Binary()),
    // Dates are given as JavaScript times (milliseconds); written as days.
    d: arrow.vectorFromArray(pick([0, -1, 19000].map((days) => days * 86400000)), new arrow.DateDay()),
    t: arrow.vectorFromArray(pick([0n, 1n, 86399999999n]), new arrow.TimeMicrosecond()),
  };
}

function write(name, batches, options) {
  const writer = new arrow.RecordBatchStreamWriter(options || {});
  for (const batch of batches) {
    writer.write(batch);
  }
  writer.finish();
  fs.writeFileSync(path.join(out, name), writer.toUint8Array(true));
}

const plain = new arrow.Table(columns(false));
const nulls = new arrow.Table(columns(true));

write('types.arrows', plain.batches);
write('types_nulls.arrows', nulls.batches);
write('types_legacy.arrows', nulls.batches, { writeLegacyIpcFormat: true });

// Several batches, one of them empty: rows 0..4 of an int32 and a utf8 column.
const numbers = new arrow.Table({
  n: arrow.vectorFromArray([10, 11, 12, 13, 14], new arrow.Int32()),
  s: arrow.vectorFromArray(['a', null, 'c', 'd', 'e'], new arrow.Utf8()),
});
const whole = numbers.batches[0];
write('batches.arrows', [whole.slice(0, 2), whole.slice(2, 2), whole.slice(2, 5)]);

// A stream of a schema and no batch.
fs.writeFileSync(path.join(out, 'empty.arrows'), arrow.tableToIPC(new arrow.Table(numbers.schema), 'stream'));

// A dictionary-encoded column: a dictionary batch precedes the record batch.
const dictionary = new arrow.Table({
  k: arrow.vectorFromArray(['x', 'y', 'x'], new arrow.Dictionary(new arrow.Utf8(), new arrow.Int32())),
});
write('dictionary.arrows', dictionary.batches);
