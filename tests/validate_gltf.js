// Runs the Khronos glTF validator on each file named, external files read
// from beside it, and prints its findings. Exits 1 when any file has an
// error or a warning.
// usage: NODE_PATH=DIR node validate_gltf.js FILE...
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

async function validate(file) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        maxIssues: 0,
        externalResourceFunction: (uri) => new Promise((resolve, reject) => {
            fs.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri)),
                (err, data) => err ? reject(err.toString()) : resolve(new Uint8Array(data)));
        }),
    });
    const issues = report.issues;
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
        `${issues.numInfos} infos, ${issues.numHints} hints; ` +
        `${report.info.drawCallCount} draw call, ${report.info.totalVertexCount} vertices, ` +
        `${report.info.totalTriangleCount} triangles, resources: ` +
        report.info.resources.map((r) => `${r.pointer} ${r.storage}`).join(', '));
    for (const m of issues.messages)
        console.log(`  ${['error', 'warning', 'info', 'hint'][m.severity]} ${m.code} ${m.pointer || ''}: ${m.message}`);
    return issues.numErrors === 0 && issues.numWarnings === 0;
}

(async () => {
    let ok = true;
    for (const file of process.argv.slice(2))
        ok = (await validate(file)) && ok;
    process.exit(ok ? 0 : 1);
})().catch((e) => { console.error(`validate_gltf: ${e}`); process.exit(1); });
