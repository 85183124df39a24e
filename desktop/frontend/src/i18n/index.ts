export * from './texts';
export * from './error_text';
