require('@20minutes/s3rver/lib/cli').parseAsync(process.argv).catch((err) => { console.error(err); process.exit(1); });
